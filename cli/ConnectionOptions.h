#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "ConnectionDefaults.h"

class CDriver;

// How to reach the instrument, as given on the command line.
struct ConnectionOptions {
    QVariant port;
    qint32 baud = ConnectionDefaults::Baud;
    qint32 parity = ConnectionDefaults::Parity;
    qint32 dataBits = ConnectionDefaults::DataBits;
    qint32 stopBits = ConnectionDefaults::StopBits;
    // None leaves the driver's own (ConnectionDefaults::Handshaking).
    std::optional<qint32> handshaking;
    qint32 termination = ConnectionDefaults::Termination;
    qint32 readTimeout = ConnectionDefaults::ReadTimeout;
    qint32 initTimeout = ConnectionDefaults::InitializeTimeout;
    QString traceFile;
    bool simulation = false;

    // Every connection option ([conn]).
    static QList<QCommandLineOption> commandLineOptions();
    // The options an interface configuration stores.
    static QList<QCommandLineOption> settingsOptions();
    // Reads the options; returns a message in `language` for each fault, none when all is well. With
    // --config the stored configuration comes first and the options given override it. A port is a device
    // path, or a number from 1 to 255 standing for the platform's port of that number, as a stored
    // configuration keeps it.
    static QStringList parse(const QCommandLineParser& parser, ConnectionOptions& options, qint32 language,
                             bool requireInstrument = true);
    // Creates the trace file, if one is asked for, before anything goes over the line; the reason when it
    // cannot be.
    std::optional<QString> prepareTraceFile(qint32 language) const;
    // Copies the options into the driver's port properties, in the order the shell uses.
    void applyTo(CDriver& driver) const;
};
