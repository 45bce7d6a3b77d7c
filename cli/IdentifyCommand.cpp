#include <QObject>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "OpenOutcome.h"

int identifyCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    if (!args.isEmpty()) {
        c.err << "unexpected argument \"" << args.first() << "\"\n";
        return EXIT_USAGE;
    }
    CDriver driver;
    reportDriverErrors(driver, c.err);
    QString detected;
    const qint32 status = openInstrument(c, driver, connection, detected);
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

    // The shell's decision: the message it would show for this outcome, if any.
    const OpenOutcome outcome = OpenOutcome::For(status, driver.FirmwareError(), detected, minimum);
    if (outcome.message) reportMessage(c, *outcome.message);
    driver.ClosePort();
    return status == OPS_OK ? EXIT_OK : EXIT_FAILED;
}
