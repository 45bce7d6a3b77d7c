#include <QObject>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "Firmware.h"

namespace {

// What the firmware wizard tells the update server about the instrument.
bool readDeviceInfo(CliContext& c, const ConnectionOptions& connection, DeviceInfoStruct& info) {
    CDriver driver;
    reportDriverErrors(driver, c.err);
    QString detected;
    const qint32 status = openInstrument(c, driver, connection, detected);
    // Out-dated or beta firmware is exactly what an update is for; only an instrument that does not
    // talk cannot be described.
    if (status != OPS_OK && status != OPS_WRONG_FIRMWARE) {
        reportNotReady(c, driver, status, detected);
        driver.ClosePort();
        return false;
    }
    const QString message =
        openMessage(c, status, driver.FirmwareError(), detected, driver.GetDriverInfo(DRI_FIRMWARE));
    if (!message.isEmpty()) c.err << message << '\n';
    info.DriverVersion = driver.GetDriverInfo(DRI_VERSION);
    info.DriverLanguageCode = QStringLiteral("10000");
    info.LongVersion = driver.GetLongVersion();
    info.ShortVersion = driver.GetShortVersion();
    info.SerialNumber = driver.GetSerialNumber();
    info.CompanyName = driver.GetCompanyName();
    info.ManufacturerName = driver.GetManufacturerName();
    driver.ClosePort();
    return true;
}

}  // namespace

QList<QCommandLineOption> updateOptions() {
    return {
        {QStringLiteral("url"), QStringLiteral("update: the update service's address (http:// or https://)."),
         QStringLiteral("URL")},
        {QStringLiteral("timeout"),
         QStringLiteral("update: longest silence of the server in seconds (default 30)."),
         QStringLiteral("S")},
        {QStringLiteral("output"), QStringLiteral("update download: the file to write."),
         QStringLiteral("FILE")},
    };
}

int updateCommand(CliContext& c, const ConnectionOptions&, const QStringList& args) {
    const QString action = args.value(0);
    if (args.size() != 1 || (action != QLatin1String("check") && action != QLatin1String("download"))) {
        c.err << "usage: lumora update check [conn] --url URL [--timeout S] | "
                 "update download --url URL --output FILE [--timeout S]\n";
        return EXIT_USAGE;
    }
    const QString url = c.parser.value(QStringLiteral("url"));
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) {
        c.err << "--url: expected an address beginning with http:// or https://, got \"" << url << "\"\n";
        return EXIT_USAGE;
    }
    qint32 timeout = 30;
    if (c.parser.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        timeout = c.parser.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || timeout < 1 || timeout > 32767) {
            c.err << "--timeout: expected seconds from 1 to 32767, got \""
                  << c.parser.value(QStringLiteral("timeout")) << "\"\n";
            return EXIT_USAGE;
        }
    }

    Firmware firmware;
    bool reported = false;
    QObject::connect(&firmware, &Firmware::Error, [&](qint32 number, const QString& description) {
        c.err << "update error " << number << ": " << description << '\n';
        c.err.flush();
        reported = true;
    });
    auto silence = [&] {
        if (!reported) c.err << "no reply from the update server within " << timeout << " s\n";
        return EXIT_FAILED;
    };

    if (action == QLatin1String("download")) {
        const QString output = c.parser.value(QStringLiteral("output"));
        const qsizetype hostStart = url.indexOf(QLatin1String("://")) + 3;
        if (output.isEmpty() || url.indexOf(QLatin1Char('/'), hostStart) < 0) {
            c.err << "update download needs --url http://HOST/PATH and --output FILE\n";
            return EXIT_USAGE;
        }
        QObject::connect(&firmware, &Firmware::DownloadProgress, [&](qint16 percent) {
            c.err << "download: " << percent << "%\n";
            c.err.flush();
        });
        return firmware.Download(url, output, nullptr, 0, timeout) ? EXIT_OK : silence();
    }

    ConnectionOptions connection;
    if (auto problem = ConnectionOptions::parse(c.parser, connection)) {
        c.err << *problem << '\n';
        return EXIT_USAGE;
    }
    DeviceInfoStruct device;
    if (!readDeviceInfo(c, connection, device)) return EXIT_FAILED;
    bool newFirmware = false;
    FirmwareInfoStruct offered;
    if (!firmware.CheckForUpdate(url, device, newFirmware, offered, 0, timeout).isValid()) return silence();
    c.out << "new-firmware: " << (newFirmware ? "yes" : "no") << '\n'
          << "title: " << offered.Title << '\n'
          << "version: " << offered.Version << '\n'
          << "description: " << offered.Description << '\n'
          << "file-name: " << offered.FileName << '\n';
    return EXIT_OK;
}
