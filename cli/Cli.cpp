#include "Cli.h"

#include <QCommandLineParser>

#include <functional>

#include "CDriver.h"
#include "CliTexts.h"
#include "ConnectionOptions.h"
#include "FStr.h"
#include "Language.h"

namespace {

struct Context {
    QCommandLineParser& parser;
    QTextStream& out;
    QTextStream& err;
    qint32 language;
};

// A message from the command line's table, with the shell's line breaks made plain for a terminal.
QString message(const Context& c, int number, const QString& a1 = {}, const QString& a2 = {}) {
    return FStr(cliTexts(), c.language, number, a1, a2).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString openStatusName(qint32 status) {
    switch (status) {
        case OPS_OK: return QStringLiteral("OK");
        case OPS_COMMUNICATION_ERROR: return QStringLiteral("COMMUNICATION_ERROR");
        case OPS_WRONG_FIRMWARE: return QStringLiteral("WRONG_FIRMWARE");
        case OPS_NO_FIRMWARE: return QStringLiteral("NO_FIRMWARE");
        default: return QString::number(status);
    }
}

QString firmwareErrorName(qint32 reason) {
    switch (reason) {
        case FW_NONE: return QStringLiteral("NONE");
        case FW_OK: return QStringLiteral("OK");
        case FW_BETA: return QStringLiteral("BETA");
        case FW_OUT_DATED: return QStringLiteral("OUT_DATED");
        default: return QString::number(reason);
    }
}

// The message the shell shows for an outcome of opening, if any.
QString openMessage(const Context& c, qint32 status, qint32 firmwareError, const QString& detected,
                    const QString& minimum) {
    if (status == OPS_COMMUNICATION_ERROR) return message(c, 412);
    if (status != OPS_WRONG_FIRMWARE) return {};
    switch (firmwareError) {
        case FW_NONE: return message(c, 416);
        case FW_BETA: return message(c, 417, detected);
        case FW_OUT_DATED: return message(c, 410, detected, minimum);
        default: return {};
    }
}

void reportDriverErrors(CDriver& driver, QTextStream& err) {
    QObject::connect(&driver, &CDriver::Error, [&err](qint32 number, const QString& description, const QString& function) {
        err << "error in " << function << ": " << description << " (" << number << ")\n";
        err.flush();
    });
}

int identify(Context& c, const ConnectionOptions& connection) {
    CDriver driver;
    reportDriverErrors(driver, c.err);
    QString detected;
    QObject::connect(&driver, &CDriver::InvalidFirmware, [&detected](const QString& f) { detected = f; });
    driver.setLanguage(c.language);
    connection.applyTo(driver);

    const qint32 status = driver.OpenPort();
    const bool talking = status == OPS_OK || status == OPS_WRONG_FIRMWARE;
    auto ask = [&](QString (CDriver::*query)()) { return talking ? (driver.*query)() : QString(); };

    const QString serial = ask(&CDriver::GetSerialNumber);
    const QString company = ask(&CDriver::GetCompanyName);
    const QString manufacturer = ask(&CDriver::GetManufacturerName);
    const QString longVersion = ask(&CDriver::GetLongVersion);
    const QString shortVersion = ask(&CDriver::GetShortVersion);
    const QString firmware = ask(&CDriver::GetFirmwareVersion);
    const QString minimum = driver.GetDriverInfo(DRI_FIRMWARE);

    c.out << "status: " << openStatusName(status) << '\n'
          << "device: " << driver.GetDriverInfo(DRI_DEVICE_NAME) << '\n'
          << "serial-number: " << serial << '\n'
          << "company-name: " << company << '\n'
          << "manufacturer-name: " << manufacturer << '\n'
          << "long-version: " << longVersion << '\n'
          << "short-version: " << shortVersion << '\n'
          << "firmware-version: " << firmware << '\n'
          << "minimum-firmware: " << minimum << '\n'
          << "firmware-error: " << firmwareErrorName(driver.FirmwareError()) << '\n'
          << "firmware-v2: " << (driver.FirmwareV2() ? "yes" : "no") << '\n';
    c.out.flush();

    const QString text = openMessage(c, status, driver.FirmwareError(), detected, minimum);
    if (!text.isEmpty()) c.err << message(c, 409) << ": " << text << '\n';
    driver.ClosePort();
    return status == OPS_OK ? EXIT_OK : EXIT_FAILED;
}

// Opens the instrument for a command that needs a working connection; says why on stderr when not.
bool openForWork(Context& c, CDriver& driver, const ConnectionOptions& connection) {
    QString detected;
    QObject::connect(&driver, &CDriver::InvalidFirmware, [&detected](const QString& f) { detected = f; });
    driver.setLanguage(c.language);
    connection.applyTo(driver);
    const qint32 status = driver.OpenPort();
    if (status == OPS_OK) return true;
    QString text = openMessage(c, status, driver.FirmwareError(), detected, driver.GetDriverInfo(DRI_FIRMWARE));
    if (text.isEmpty()) text = QStringLiteral("the instrument is not ready (%1)").arg(openStatusName(status));
    c.err << message(c, 409) << ": " << text << '\n';
    driver.ClosePort();
    return false;
}

QString number7(double v) { return QString::asprintf("%.7g", v); }

int records(Context& c, const ConnectionOptions& connection) {
    CDriver driver;
    reportDriverErrors(driver, c.err);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;
    const qint32 count = driver.GetDatabaseRecordCount();
    if (!driver.Success()) {
        c.err << "the database could not be read: " << driver.GetResponseText(driver.ResponseCode()) << '\n';
        driver.ClosePort();
        return EXIT_FAILED;
    }
    c.out << "record\tdeleted\tdatetime\tqd\trl\taverage-counter\tlocation\tstreet\tremark\toperator\tkm\t"
             "section\tline\tdirection\ttyp\tstandard\tgps-b\tgps-l\ttemp-c\trh\tcolor\trl15m\tangle\t"
             "calib-color\n";
    for (qint32 i = 0; i < count; ++i) {
        DatabaseRecord r;
        driver.GetDatabaseRecord(i, r);
        if (!driver.Success()) {
            c.out.flush();
            c.err << "record " << i << " could not be read: " << driver.GetResponseText(driver.ResponseCode())
                  << '\n';
            driver.ClosePort();
            return EXIT_FAILED;
        }
        const QStringList row{QString::number(i), r.Deleted ? QStringLiteral("1") : QStringLiteral("0"),
                              r.DateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), number7(r.Qd),
                              number7(r.RL), QString::number(r.AverageCounter), r.Location, r.Street, r.Remark,
                              r.Operator, r.km, r.Section, r.Line, r.Direction, r.Typ, r.Standard, r.GPSB, r.GPSL,
                              r.tempC, r.rH, r.Color, r.RL15m, r.Angle, r.CalibColor};
        c.out << row.join(QLatin1Char('\t')) << '\n';
    }
    c.out.flush();
    c.err << count << " records\n";
    driver.ClosePort();
    return EXIT_OK;
}

struct Command {
    const char* name;
    const char* summary;
    bool needsConnection;
    std::function<int(Context&, const ConnectionOptions&)> run;
};

const QList<Command>& commands() {
    static const QList<Command> list = {
        {"identify", "Open the instrument, identify it and check its firmware.", true, identify},
        {"records", "Print every record of the instrument's database as tab-separated text.", true, records},
    };
    return list;
}

QString usage(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    text += QStringLiteral("\nCommands:\n");
    for (const Command& command : commands())
        text += QStringLiteral("  %1  %2\n").arg(QLatin1String(command.name), -10).arg(QLatin1String(command.summary));
    return text;
}

}  // namespace

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lumora Tools command line: identify retroreflectometers and work with their data."));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see Commands)."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the program's version."));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Message language de|en|fr|it."),
                                      QStringLiteral("LANG"), QStringLiteral("en"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(language);
    parser.addOptions(ConnectionOptions::commandLineOptions());

    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments)) {
        err << parser.errorText() << "\n";
        return EXIT_USAGE;
    }
    if (parser.isSet(help)) {
        out << usage(parser);
        return EXIT_OK;
    }
    if (parser.isSet(version)) {
        out << "lumora " << LUMORA_VERSION << '\n';
        return EXIT_OK;
    }
    static const QStringList languageNames{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"),
                                           QStringLiteral("it")};
    const qsizetype languageIndex = languageNames.indexOf(parser.value(language).toLower());
    if (languageIndex < 0) {
        err << "--language: expected one of de|en|fr|it, got \"" << parser.value(language) << "\"\n";
        return EXIT_USAGE;
    }
    Context context{parser, out, err, static_cast<qint32>(LNG_GERMAN + 1000 * languageIndex)};

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        err << usage(parser);
        return EXIT_USAGE;
    }
    for (const Command& command : commands()) {
        if (positional.first() != QLatin1String(command.name)) continue;
        if (positional.size() > 1) {
            err << "unexpected argument \"" << positional.at(1) << "\"\n";
            return EXIT_USAGE;
        }
        ConnectionOptions connection;
        if (command.needsConnection) {
            if (auto problem = ConnectionOptions::parse(parser, connection)) {
                err << *problem << '\n';
                return EXIT_USAGE;
            }
        }
        return command.run(context, connection);
    }
    err << "unknown command \"" << positional.first() << "\"; see lumora --help\n";
    return EXIT_USAGE;
}
