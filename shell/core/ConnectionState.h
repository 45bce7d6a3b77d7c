#pragma once

#include <QString>
#include <QStringList>

// Colour values of the connection indicator.
enum class IndicatorColour : quint32 { Green = 65280, Red = 255 };

// What the main window shows of the connection: indicator, status text and the connection commands.
struct ConnectionState {
    // The shell regards the connection as open.
    bool connected = false;
    bool simulation = false;
    IndicatorColour indicator = IndicatorColour::Red;
    // Whether the indicator sits in the status bar.
    bool indicatorShown = false;
    // The status text by number and arguments; 0 before the status was first shown.
    int statusTextNumber = 0;
    QStringList statusArgs;
    // The connection panel's text as shown: padded so that it stays clear of the indicator.
    QString statusText;
    // "FileConnectionOpen", "FileConnectionClose" and "FileSimulation"; all enabled as created.
    bool openEnabled = true;
    bool closeEnabled = true;
    bool simulationEnabled = true;

    bool operator==(const ConnectionState&) const = default;
};
