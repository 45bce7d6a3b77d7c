#include "ConnectionOptions.h"

#include <QStringList>

#include "CDevices.h"
#include "CDriver.h"

namespace {

const QStringList kParityNames{QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd"),
                               QStringLiteral("mark"), QStringLiteral("space")};
const QStringList kHandshakeNames{QStringLiteral("none"), QStringLiteral("xonxoff"),
                                  QStringLiteral("hardware"), QStringLiteral("both")};

std::optional<qint32> choice(const QString& value, const QStringList& names, const QList<qint32>& codes) {
    const qsizetype at = names.indexOf(value.toLower());
    if (at < 0) return std::nullopt;
    return codes[at];
}

}  // namespace

QList<QCommandLineOption> ConnectionOptions::commandLineOptions() {
    return {
        {QStringLiteral("port"), QStringLiteral("Serial device (e.g. /dev/ttyUSB0) or port number."),
         QStringLiteral("DEV")},
        {QStringLiteral("baud"), QStringLiteral("Line speed (default %1).").arg(ConnectionDefaults::Baud),
         QStringLiteral("N")},
        {QStringLiteral("parity"),
         QStringLiteral("none|even|odd|mark|space (default %1).")
             .arg(kParityNames.value(ConnectionDefaults::Parity)),
         QStringLiteral("P")},
        {QStringLiteral("data-bits"), QStringLiteral("4..8 (default %1).").arg(ConnectionDefaults::DataBits),
         QStringLiteral("N")},
        {QStringLiteral("stop-bits"),
         QStringLiteral("1|1.5|2 (default %1).").arg(ConnectionDefaults::StopBits), QStringLiteral("N")},
        {QStringLiteral("handshake"),
         QStringLiteral("none|xonxoff|hardware|both (default %1).")
             .arg(kHandshakeNames.value(ConnectionDefaults::Handshaking)),
         QStringLiteral("H")},
        {QStringLiteral("termination"),
         QStringLiteral("Command terminator cr|lf (default %1).")
             .arg(ConnectionDefaults::Termination == CMT_CR ? QStringLiteral("cr") : QStringLiteral("lf")),
         QStringLiteral("T")},
        {QStringLiteral("read-timeout"),
         QStringLiteral("Reply time-out in ms (default %1).").arg(ConnectionDefaults::ReadTimeout),
         QStringLiteral("MS")},
        {QStringLiteral("init-timeout"),
         QStringLiteral("Time-out while probing the firmware, ms (default %1).")
             .arg(ConnectionDefaults::InitializeTimeout),
         QStringLiteral("MS")},
        {QStringLiteral("trace"), QStringLiteral("Write the command traffic to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("simulation"), QStringLiteral("Simulate an instrument instead of using a port.")},
        {QStringLiteral("config"), QStringLiteral("Use the stored interface configuration NAME."),
         QStringLiteral("NAME")},
    };
}

std::optional<QString> ConnectionOptions::parse(const QCommandLineParser& parser, ConnectionOptions& o,
                                                bool requireInstrument) {
    if (parser.isSet(QStringLiteral("config"))) {
        const QString name = parser.value(QStringLiteral("config"));
        CDevices devices;
        if (!devices.Load()) return QStringLiteral("--config: %1").arg(devices.ErrorText());
        const CDevice* device = devices.FindByName(name);
        if (!device) {
            QString text =
                QStringLiteral("--config: no configuration named \"%1\"; see lumora config list").arg(name);
            // The configuration may be one that could not be loaded.
            for (const QString& warning : devices.Warnings()) text += QStringLiteral("\nwarning: ") + warning;
            return text;
        }
        o.port = device->ComPort();
        o.baud = device->Baud;
        o.parity = device->Parity;
        o.dataBits = device->DataBits;
        o.stopBits = device->WholeStopBits();
        o.handshaking = device->Protocol;
        o.termination = device->Termination;
        o.readTimeout = device->ReadTimeout;
    }
    auto number = [&](const char* name, qint32& target, qint32 min, qint32 max) -> std::optional<QString> {
        const QString option = QLatin1String(name);
        if (!parser.isSet(option)) return std::nullopt;
        bool ok = false;
        const qint32 value = parser.value(option).toInt(&ok);
        if (!ok || value < min || value > max)
            return QStringLiteral("--%1: expected a whole number from %2 to %3, got \"%4\"")
                .arg(option)
                .arg(min)
                .arg(max)
                .arg(parser.value(option));
        target = value;
        return std::nullopt;
    };
    auto named = [&](const char* name, const QStringList& names, const QList<qint32>& codes,
                     qint32& target) -> std::optional<QString> {
        const QString option = QLatin1String(name);
        if (!parser.isSet(option)) return std::nullopt;
        const auto value = choice(parser.value(option), names, codes);
        if (!value)
            return QStringLiteral("--%1: expected one of %2, got \"%3\"")
                .arg(option, names.join(QLatin1Char('|')), parser.value(option));
        target = *value;
        return std::nullopt;
    };

    if (parser.isSet(QStringLiteral("port"))) {
        const QString port = parser.value(QStringLiteral("port"));
        bool isNumber = false;
        const int n = port.toInt(&isNumber);
        o.port = isNumber ? QVariant(n) : QVariant(port);
    }
    qint32 handshaking = 0;
    for (auto error : {
             number("baud", o.baud, 1, 4000000),
             named("parity", kParityNames, {0, 1, 2, 3, 4}, o.parity),
             number("data-bits", o.dataBits, 4, 8),
             named("stop-bits", {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, {1, 2, 2},
                   o.stopBits),
             named("handshake", kHandshakeNames, {0, 1, 2, 3}, handshaking),
             named("termination", {QStringLiteral("cr"), QStringLiteral("lf")}, {13, 10}, o.termination),
             number("read-timeout", o.readTimeout, 1, 3600000),
             number("init-timeout", o.initTimeout, 1, 3600000),
         }) {
        if (error) return error;
    }
    if (parser.isSet(QStringLiteral("handshake"))) o.handshaking = handshaking;
    o.traceFile = parser.value(QStringLiteral("trace"));
    o.simulation = parser.isSet(QStringLiteral("simulation"));
    if (requireInstrument && !o.simulation && !o.port.isValid())
        return QStringLiteral("no instrument given: use --port DEV, --config NAME, or --simulation");
    return std::nullopt;
}

void ConnectionOptions::applyTo(CDriver& driver) const {
    if (port.isValid()) driver.setComPort(port);
    driver.setComBaud(baud);
    driver.setComParity(parity);
    driver.setComDataBits(dataBits);
    driver.setComStopBits(stopBits);
    if (handshaking) driver.setComHandshaking(*handshaking);
    driver.setComTermination(termination);
    driver.setComReadTimeOut(readTimeout);
    driver.setComInitializeTimeoOut(initTimeout);
    driver.setSimulation(simulation);
    driver.setTrace(!traceFile.isEmpty());
    driver.setTraceFileName(traceFile);
}
