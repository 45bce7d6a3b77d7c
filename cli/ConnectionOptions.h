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

    static QList<QCommandLineOption> commandLineOptions();
    // Reads the options; on a bad value returns the message for the user. With --config the stored
    // configuration comes first and the options given override it.
    static std::optional<QString> parse(const QCommandLineParser& parser, ConnectionOptions& options,
                                        bool requireInstrument = true);
    // Copies the options into the driver's port properties, in the order the shell uses.
    void applyTo(CDriver& driver) const;
};
