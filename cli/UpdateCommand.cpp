#include <QObject>

#include "CAppConfig.h"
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
        {QStringLiteral("proxy"),
         QStringLiteral("update: the proxy to use, http://[USER:PASSWORD@]HOST[:PORT] (default: the stored "
                        "\"Proxy\" setting, else http_proxy/https_proxy)."),
         QStringLiteral("URL")},
    };
}

int updateCommand(CliContext& c, const ConnectionOptions&, const QStringList& args) {
    const QString action = args.value(0);
    if (args.size() != 1 || (action != QLatin1String("check") && action != QLatin1String("download"))) {
        c.err << "usage: lumora update check [conn] --url URL [--timeout S] [--proxy URL] | "
                 "update download --url URL --output FILE [--timeout S] [--proxy URL]\n";
        return EXIT_USAGE;
    }
    const QString url = c.parser.value(QStringLiteral("url"));
    const QString problem = Firmware::AddressProblem(url, c.language, action == QLatin1String("check"));
    if (!problem.isEmpty()) {
        c.err << "--url: " << problem << '\n';
        return EXIT_USAGE;
    }
    QString proxy = c.parser.value(QStringLiteral("proxy"));
    const bool proxyGiven = c.parser.isSet(QStringLiteral("proxy"));
    if (!proxyGiven) {
        CAppConfig stored;
        stored.Load();
        proxy = stored.Proxy();
    }
    if (const QString proxyProblem = Firmware::ProxyProblem(proxy, c.language); !proxyProblem.isEmpty()) {
        c.err << (proxyGiven ? "--proxy: " : "stored setting \"Proxy\": ") << proxyProblem << '\n';
        return proxyGiven ? EXIT_USAGE : EXIT_FAILED;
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
    firmware.setLanguage(c.language);
    firmware.setProxy(proxy);
    bool reported = false;
    QObject::connect(&firmware, &Firmware::Error, [&](qint32 number, const QString& description) {
        c.err << "update error " << number << ": " << description << '\n';
        c.err.flush();
        reported = true;
    });
    auto silence = [&] {
        if (!reported) {
            const QString silent = firmware.SilenceText();
            if (silent.isEmpty())
                c.err << "no reply from the update server within " << timeout << " s\n";
            else
                c.err << silent << '\n';
        }
        return EXIT_FAILED;
    };

    if (action == QLatin1String("download")) {
        const QString output = c.parser.value(QStringLiteral("output"));
        if (output.isEmpty()) {
            c.err << "update download needs --url http://HOST/PATH and --output FILE\n";
            return EXIT_USAGE;
        }
        QObject::connect(&firmware, &Firmware::DownloadProgress, [&](qint16 percent) {
            c.err << "download: " << percent << "%\n";
            c.err.flush();
        });
        // Without a length announced there is no percentage; the bytes received show the download moves.
        qint64 shown = 0;
        QObject::connect(&firmware, &Firmware::BytesReceived, [&](qint64 received, qint64 total) {
            if (total >= 0 || received < shown + 256 * 1024) return;
            shown = received;
            c.err << "download: " << received << " bytes\n";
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
