/*
 * Turns the connection options of a command line into a ConnectionOptions and hands them to the
 * driver. parse starts from ConnectionDefaults and lays a stored configuration over them when
 * --config is given. Each option present on the command line then overrides that, and every bad
 * value adds a message instead of stopping the parse. prepareTraceFile checks that the trace file
 * can be written before any traffic, and applyTo copies the result into the driver's port
 * properties. The option list is shared with the config command, which takes only the options a
 * configuration stores.
 */
#include "ConnectionOptions.h"

#include <QFile>
#include <QStringList>

#include "CDevices.h"
#include "CDriver.h"
#include "CliTexts.h"
#include "FStr.h"

namespace {

// The index of each word is its code, and the help text looks up the defaults by that index.
const QStringList kParityNames{QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd"),
                               QStringLiteral("mark"), QStringLiteral("space")};
const QStringList kHandshakeNames{QStringLiteral("none"), QStringLiteral("xonxoff"),
                                  QStringLiteral("hardware"), QStringLiteral("both")};

// The lookup ignores capitals, and the index of the match picks the code, so codes must be at
// least as long as names. With the parity lists, "EVEN" gives 1, and an unknown word gives none.
std::optional<qint32> choice(const QString& value, const QStringList& names, const QList<qint32>& codes) {
    const qsizetype at = names.indexOf(value.toLower());
    if (at < 0) return std::nullopt;
    return codes[at];
}

}  // namespace

QList<QCommandLineOption> ConnectionOptions::commandLineOptions() {
    // The help texts show the defaults from ConnectionDefaults, so they follow any change made
    // there.
    return {
        {QStringLiteral("port"),
         QStringLiteral("Serial device (e.g. /dev/ttyUSB0), or a port number 1..255 for the system's port N "
                        "(COMN; /dev/ttyS<N-1> on Linux) as a stored configuration keeps it."),
         QStringLiteral("DEV")},
        {QStringLiteral("baud"), QStringLiteral("Line speed (default %1).").arg(ConnectionDefaults::Baud),
         QStringLiteral("N")},
        {QStringLiteral("parity"),
         QStringLiteral("none|even|odd|mark|space (default %1).")
             .arg(kParityNames.value(ConnectionDefaults::Parity)),
         QStringLiteral("P")},
        {QStringLiteral("data-bits"), QStringLiteral("5..8 (default %1).").arg(ConnectionDefaults::DataBits),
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

QList<QCommandLineOption> ConnectionOptions::settingsOptions() {
    QList<QCommandLineOption> options = commandLineOptions();
    // Chosen per run, not stored with a configuration.
    const QStringList perRun{QStringLiteral("init-timeout"), QStringLiteral("trace"),
                             QStringLiteral("simulation"), QStringLiteral("config")};
    // Options are matched by their first name. The four per-run options are dropped, leaving the
    // settings a configuration keeps.
    options.removeIf([&](const QCommandLineOption& o) { return perRun.contains(o.names().first()); });
    return options;
}

QStringList ConnectionOptions::parse(const QCommandLineParser& parser, ConnectionOptions& o, qint32 language,
                                     bool requireInstrument) {
    QStringList faults;
    auto text = [language](int number, const auto&... args) {
        return FStr(cliTexts(), language, number, args...);
    };
    auto isSet = [&](const QString& option) {
        // Options the command does not take are not registered, and are never set.
        return parser.optionNames().contains(option);
    };
    // The configuration is applied first, so the options parsed below override its values. A
    // failed load or an unknown name becomes a fault, and the defaults stay.
    if (isSet(QStringLiteral("config"))) {
        const QString name = parser.value(QStringLiteral("config"));
        CDevices devices;
        if (!devices.Load()) {
            faults << QStringLiteral("--config: %1").arg(devices.ErrorText());
        } else if (const CDevice* device = devices.FindByName(name)) {
            o.port = device->ComPort();
            o.baud = device->Baud;
            o.parity = device->Parity;
            o.dataBits = device->DataBits;
            o.stopBits = device->WholeStopBits();
            o.handshaking = device->Protocol;
            o.termination = device->Termination;
            o.readTimeout = device->ReadTimeout;
        } else {
            faults << text(CliText::NoSuchConfig, name);
            // The configuration may be one that could not be loaded.
            for (const QString& warning : devices.Warnings()) faults << text(CliText::Warning, warning);
        }
    }
    // A bad value leaves the target as it was and adds a fault naming the range and the text
    // given: --data-bits 9 gives the NumberRange text with 5, 8 and "9".
    auto number = [&](const char* name, qint32& target, qint32 min, qint32 max) {
        const QString option = QLatin1String(name);
        if (!isSet(option)) return;
        bool ok = false;
        const qint32 value = parser.value(option).toInt(&ok);
        if (!ok || value < min || value > max)
            faults << text(CliText::NumberRange, QStringLiteral("--") + option, min, max,
                           parser.value(option));
        else
            target = value;
    };
    // Works the same way for word choices; here the fault lists the accepted words joined with
    // '|'.
    auto named = [&](const char* name, const QStringList& names, const QList<qint32>& codes, qint32& target) {
        const QString option = QLatin1String(name);
        if (!isSet(option)) return;
        if (const auto value = choice(parser.value(option), names, codes))
            target = *value;
        else
            faults << text(CliText::OneOf, QStringLiteral("--") + option, names.join(QLatin1Char('|')),
                           parser.value(option));
    };

    // A port that reads as a whole number, spaces trimmed, is a port number: " 3 " gives 3, while
    // "0" or "256" gives a fault. Anything else, such as /dev/ttyUSB0, is kept untrimmed as a
    // path.
    if (isSet(QStringLiteral("port"))) {
        const QString port = parser.value(QStringLiteral("port"));
        bool isNumber = false;
        const int n = port.trimmed().toInt(&isNumber);
        if (!isNumber)
            o.port = port;
        else if (n < 1 || n > 255)
            faults << text(CliText::PortNumberRange, port);
        else
            o.port = n;
    }
    number("baud", o.baud, 1, 4000000);
    named("parity", kParityNames, {0, 1, 2, 3, 4}, o.parity);
    number("data-bits", o.dataBits, 5, 8);
    // Stop bits become whole codes: "1" gives 1, and both "1.5" and "2" give 2.
    named("stop-bits", {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, {1, 2, 2},
          o.stopBits);
    // A local stands in so that handshaking, or a configuration's value for it, stays as it was
    // unless --handshake is given. An unknown word then still sets 0 alongside its fault.
    qint32 handshaking = 0;
    named("handshake", kHandshakeNames, {0, 1, 2, 3}, handshaking);
    if (isSet(QStringLiteral("handshake"))) o.handshaking = handshaking;
    // cr and lf are stored as the character codes 13 and 10.
    named("termination", {QStringLiteral("cr"), QStringLiteral("lf")}, {13, 10}, o.termination);
    // Both time-outs take from 1 ms up to 3600000 ms, which is one hour.
    number("read-timeout", o.readTimeout, 1, 3600000);
    number("init-timeout", o.initTimeout, 1, 3600000);
    if (isSet(QStringLiteral("trace"))) o.traceFile = parser.value(QStringLiteral("trace"));
    o.simulation = isSet(QStringLiteral("simulation"));
    // Without simulation, a port or --config there is nothing to open. Commands that need no
    // instrument pass false for requireInstrument.
    if (requireInstrument && !o.simulation && !o.port.isValid() && !isSet(QStringLiteral("config")) &&
        !isSet(QStringLiteral("port")))
        faults << text(CliText::NoInstrument);
    return faults;
}

std::optional<QString> ConnectionOptions::prepareTraceFile(qint32 language) const {
    // A run with no trace asked for needs no file and has no fault.
    if (traceFile.isEmpty()) return std::nullopt;
    QFile file(traceFile);
    // Appending, as the trace itself does: an earlier trace stays.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) return std::nullopt;
    // The message names the file and gives Qt's reason why it could not be opened.
    return FStr(cliTexts(), language, CliText::TraceNotCreated, traceFile, file.errorString());
}

void ConnectionOptions::applyTo(CDriver& driver) const {
    // An invalid port leaves the driver's own port, just as an empty handshaking leaves the
    // driver's handshake.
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
    // Tracing is switched on only when a file name is given.
    driver.setTrace(!traceFile.isEmpty());
    driver.setTraceFileName(traceFile);
}
