#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class CDriver;

// How to reach the instrument, as given on the command line.
struct ConnectionOptions {
    QVariant port;
    qint32 baud = 19200;
    qint32 parity = 0;
    qint32 dataBits = 8;
    qint32 stopBits = 1;
    std::optional<qint32> handshaking;
    qint32 termination = 13;
    qint32 readTimeout = 5000;
    qint32 initTimeout = 1000;
    QString traceFile;
    bool simulation = false;

    static QList<QCommandLineOption> commandLineOptions();
    // Reads the options; on a bad value returns the message for the user. With --config the stored
    // configuration comes first and the options given override it.
    static std::optional<QString> parse(const QCommandLineParser& parser, ConnectionOptions& options,
                                        bool requireInstrument = true);
    // Copies the options into the driver's port properties, in the order the shell uses.
    void applyTo(CDriver& driver) const;
};
