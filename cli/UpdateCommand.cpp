/*
 * Adds the firmware update command with its check and download actions. updateOptions names the
 * options, and updateFaults checks the address, proxy and timeout before the command runs;
 * updateCommand then reads those values without testing them again. A download fetches the file at
 * the address. Any other action opens the instrument to read what it reports about itself, asks
 * the server whether newer firmware exists and prints the answer as fields or JSON. Server errors
 * are printed as the Firmware object signals them, and a failure with no signalled error gets one
 * closing message.
 */
#include <QObject>

#include "CAppConfig.h"
#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "CliSettings.h"
#include "ConnectionOptions.h"
#include "Firmware.h"
#include "OutputFields.h"

namespace {

// What the firmware wizard tells the update server about the instrument.
bool readDeviceInfo(CliContext& c, const ConnectionOptions& connection, DeviceInfoStruct& info) {
    CDriver driver;
    reportDriverErrors(c, driver);
    QString detected;
    const qint32 status = openInstrument(c, driver, connection, detected);
    // Out-dated or beta firmware is exactly what an update is for; only an instrument that does not
    // talk cannot be described.
    if (status != OPS_OK && status != OPS_WRONG_FIRMWARE) {
        reportNotReady(c, driver, status, detected);
        driver.ClosePort();
        return false;
    }
    // Any note about the opening, such as the firmware's state, goes to the error stream as a
    // warning; an empty message prints nothing.
    const QString message =
        openMessage(c, status, driver.FirmwareError(), detected, driver.GetDriverInfo(DRI_FIRMWARE));
    if (!message.isEmpty()) c.err << message << '\n';
    info.DriverVersion = driver.GetDriverInfo(DRI_VERSION);
    // The language code sent is the fixed text "10000", whatever language the command runs in.
    info.DriverLanguageCode = QStringLiteral("10000");
    info.LongVersion = driver.GetLongVersion();
    info.ShortVersion = driver.GetShortVersion();
    info.SerialNumber = driver.GetSerialNumber();
    info.CompanyName = driver.GetCompanyName();
    info.ManufacturerName = driver.GetManufacturerName();
    // The port is closed before returning on both paths, so the instrument is no longer held while
    // the server is asked.
    driver.ClosePort();
    return true;
}

}  // namespace

QList<QCommandLineOption> updateOptions() {
    return {
        {QStringLiteral("url"),
         QStringLiteral("The update service's address (http:// or https://); for check, the stored "
                        "LiveUpdateURL when not given."),
         QStringLiteral("URL")},
        {QStringLiteral("timeout"), QStringLiteral("Longest silence of the server in seconds (default 30)."),
         QStringLiteral("S")},
        {QStringLiteral("output"), QStringLiteral("download: the file to write."), QStringLiteral("FILE")},
        {QStringLiteral("json"), QStringLiteral("check: print the answer as one JSON object.")},
        {QStringLiteral("proxy"),
         QStringLiteral("The proxy to use, http://[USER:PASSWORD@]HOST[:PORT] (default: the stored \"Proxy\" "
                        "setting, else http_proxy/https_proxy)."),
         QStringLiteral("URL")},
    };
}

namespace {

// The address asked for, else (check only) the one the installation stored.
QString addressOf(const CliContext& c, const CliAction& action) {
    if (c.parser.isSet(QStringLiteral("url"))) return c.parser.value(QStringLiteral("url"));
    // Only a check falls back to the stored address; a download or any other action without --url
    // gets an empty string.
    return qstrcmp(action.name, "check") == 0 ? CliSettings::storedUpdateAddress() : QString();
}

}  // namespace

QStringList updateFaults(const CliContext& c, const CliAction& action) {
    QStringList faults;
    const QString url = addressOf(c, action);
    const bool download = qstrcmp(action.name, "download") == 0;
    if (url.isEmpty()) {
        // A download without --url is already named as a missing option.
        if (!download) faults << cliText(c, CliText::NoUpdateAddress);
    } else if (const QString problem = Firmware::AddressProblem(url, c.language, !download);
               !problem.isEmpty()) {
        faults << QStringLiteral("--url: ") + problem;
    }
    if (c.parser.isSet(QStringLiteral("proxy"))) {
        const QString problem = Firmware::ProxyProblem(c.parser.value(QStringLiteral("proxy")), c.language);
        if (!problem.isEmpty()) faults << QStringLiteral("--proxy: ") + problem;
    }
    if (c.parser.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const int timeout = c.parser.value(QStringLiteral("timeout")).toInt(&ok);
        // The accepted range is 1 to 32767: "0" and "40000" fail on the range, and "abc" fails
        // because toInt sets ok to false.
        if (!ok || timeout < 1 || timeout > 32767)
            faults << cliText(c, CliText::NumberRange, QStringLiteral("--timeout"), 1, 32767,
                              c.parser.value(QStringLiteral("timeout")));
    }
    return faults;
}

int updateCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    const QString action = args.value(0);
    // This mirrors addressOf, so a check runs with the same address that updateFaults approved.
    const QString url = c.parser.isSet(QStringLiteral("url")) ? c.parser.value(QStringLiteral("url"))
                                                              : CliSettings::storedUpdateAddress();
    const qint32 timeout =
        c.parser.isSet(QStringLiteral("timeout")) ? c.parser.value(QStringLiteral("timeout")).toInt() : 30;

    // A stored proxy is only read when the command line names none; a broken one is the settings' fault.
    QString proxy = c.parser.value(QStringLiteral("proxy"));
    if (!c.parser.isSet(QStringLiteral("proxy"))) {
        CAppConfig stored;
        stored.Load();
        proxy = stored.Proxy();
        if (const QString problem = Firmware::ProxyProblem(proxy, c.language); !problem.isEmpty()) {
            c.err << cliText(c, CliText::StoredProxy, problem) << '\n';
            return EXIT_FAILED;
        }
    }

    Firmware firmware;
    firmware.setLanguage(c.language);
    firmware.setProxy(proxy);
    // Set by the Error handler, so silence() adds no second message after the server's own error.
    bool reported = false;
    QObject::connect(&firmware, &Firmware::Error, [&](qint32 number, const QString& description) {
        c.err << cliText(c, CliText::UpdateError, number, description) << '\n';
        c.err.flush();
        reported = true;
    });
    // Each failed server call returns through this: only when no error was signalled does it print
    // the firmware's silence text, or a generic one naming the timeout, and it yields EXIT_FAILED
    // in every case.
    auto silence = [&] {
        if (!reported) {
            const QString silent = firmware.SilenceText();
            c.err << (silent.isEmpty() ? cliText(c, CliText::UpdateSilence, timeout) : silent) << '\n';
        }
        return EXIT_FAILED;
    };

    if (action == QLatin1String("download")) {
        const QString output = c.parser.value(QStringLiteral("output"));
        QObject::connect(&firmware, &Firmware::DownloadProgress, [&](qint16 percent) {
            c.err << cliText(c, CliText::DownloadPercent, percent) << '\n';
            c.err.flush();
        });
        // Without a length announced there is no percentage; the bytes received show the download moves.
        qint64 shown = 0;
        QObject::connect(&firmware, &Firmware::BytesReceived, [&](qint64 received, qint64 total) {
            // A progress line appears only when the total is unknown (negative) and at least 256
            // KiB more has arrived since the last line. With shown at 0, 200 KiB prints nothing,
            // while 300 KiB prints and sets shown, so the next line waits for 556 KiB.
            if (total >= 0 || received < shown + 256 * 1024) return;
            shown = received;
            c.err << cliText(c, CliText::DownloadBytes, received) << '\n';
            c.err.flush();
        });
        return firmware.Download(url, output, nullptr, 0, timeout) ? EXIT_OK : silence();
    }

    DeviceInfoStruct device;
    // Every action other than download is handled as a check from here on.
    if (!readDeviceInfo(c, connection, device)) return EXIT_FAILED;
    bool newFirmware = false;
    FirmwareInfoStruct offered;
    // An invalid result counts as failure; newFirmware and offered are read only after a valid
    // one.
    if (!firmware.CheckForUpdate(url, device, newFirmware, offered, 0, timeout).isValid()) return silence();
    OutputFields fields;
    fields.add(QStringLiteral("new-firmware"), newFirmware);
    fields.add(QStringLiteral("title"), offered.Title);
    fields.add(QStringLiteral("version"), offered.Version);
    fields.add(QStringLiteral("description"), offered.Description);
    fields.add(QStringLiteral("file-name"), offered.FileName);
    // All five fields are printed, whatever newFirmware says.
    fields.print(c.out, jsonOutput(c));
    return EXIT_OK;
}
