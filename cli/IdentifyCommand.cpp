/*
 * Runs the identify command: it opens the instrument, reads its identification only when it
 * answers, and prints every field as text or as JSON. It then shows the message the shell would
 * show for the open outcome. The exit code is success only for OPS_OK.
 */
#include <QObject>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "OpenOutcome.h"
#include "OutputFields.h"

QList<QCommandLineOption> identifyOptions() {
    return {
        {QStringLiteral("json"), QStringLiteral("Print the identification as one JSON object.")},
    };
}

int identifyCommand(CliContext& c, const ConnectionOptions& connection, const QStringList&) {
    CDriver driver;
    reportDriverErrors(c, driver);
    QString detected;
    const qint32 status = openInstrument(c, driver, connection, detected);
    // A wrong firmware still answers queries. With any other failed open, each identity field is
    // left empty instead of asking the driver.
    const bool talking = status == OPS_OK || status == OPS_WRONG_FIRMWARE;
    auto ask = [&](QString (CDriver::*query)()) { return talking ? (driver.*query)() : QString(); };

    const QString serial = ask(&CDriver::GetSerialNumber);
    const QString company = ask(&CDriver::GetCompanyName);
    const QString manufacturer = ask(&CDriver::GetManufacturerName);
    const QString longVersion = ask(&CDriver::GetLongVersion);
    const QString shortVersion = ask(&CDriver::GetShortVersion);
    const QString firmware = ask(&CDriver::GetFirmwareVersion);
    // The minimum firmware comes from the driver's own information, so it is read even when the
    // instrument does not answer.
    const QString minimum = driver.GetDriverInfo(DRI_FIRMWARE);

    OutputFields fields;
    fields.add(QStringLiteral("status"), openStatusName(status));
    fields.add(QStringLiteral("device"), driver.GetDriverInfo(DRI_DEVICE_NAME));
    fields.add(QStringLiteral("serial-number"), serial);
    fields.add(QStringLiteral("company-name"), company);
    fields.add(QStringLiteral("manufacturer-name"), manufacturer);
    fields.add(QStringLiteral("long-version"), longVersion);
    fields.add(QStringLiteral("short-version"), shortVersion);
    fields.add(QStringLiteral("firmware-version"), firmware);
    fields.add(QStringLiteral("minimum-firmware"), minimum);
    fields.add(QStringLiteral("firmware-error"), firmwareErrorName(driver.FirmwareError()));
    fields.add(QStringLiteral("firmware-v2"), driver.FirmwareV2());
    fields.print(c.out, jsonOutput(c));
    // stdout is flushed before the outcome message goes to stderr, so the fields come first.
    c.out.flush();

    // The shell's decision: the message it would show for this outcome, if any.
    const OpenOutcome outcome = OpenOutcome::For(status, driver.FirmwareError(), detected, minimum);
    if (outcome.message) reportMessage(c, *outcome.message);
    driver.ClosePort();
    return status == OPS_OK ? EXIT_OK : EXIT_FAILED;
}
