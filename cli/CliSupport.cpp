/*
 * Shared helpers the commands use to open the instrument and to report how that went. openForWork
 * is the usual path: openInstrument opens the port and collects the firmware text the driver
 * reports while opening. On failure, reportNotReady turns the status, the firmware error and that
 * text into a shell message, or into a generic line on the error stream, and the port is closed
 * afterwards. The name helpers turn driver codes into fixed words and fall back to the number.
 */
#include <QObject>

#include "CDriver.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "FStr.h"
#include "OpenOutcome.h"
#include "ShellTexts.h"

namespace {

// The shell's line breaks made plain for a terminal.
QString plain(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

QString openStatusName(qint32 status) {
    switch (status) {
        case OPS_OK:
            return QStringLiteral("OK");
        case OPS_COMMUNICATION_ERROR:
            return QStringLiteral("COMMUNICATION_ERROR");
        case OPS_WRONG_FIRMWARE:
            return QStringLiteral("WRONG_FIRMWARE");
        case OPS_NO_FIRMWARE:
            return QStringLiteral("NO_FIRMWARE");
        // A status outside these four prints as its decimal number.
        default:
            return QString::number(status);
    }
}

QString firmwareErrorName(qint32 reason) {
    switch (reason) {
        case FW_NONE:
            return QStringLiteral("NONE");
        case FW_OK:
            return QStringLiteral("OK");
        case FW_BETA:
            return QStringLiteral("BETA");
        case FW_OUT_DATED:
            return QStringLiteral("OUT_DATED");
        default:
            return QString::number(reason);
    }
}

QString openMessage(const CliContext& c, qint32 status, qint32 firmwareError, const QString& detected,
                    const QString& minimum) {
    const OpenOutcome outcome = OpenOutcome::For(status, firmwareError, detected, minimum);
    return outcome.message ? plain(outcome.message->Text(c.language)) : QString();
}

void reportMessage(CliContext& c, const ShellMessage& message) {
    c.err << message.Title(c.language) << ": " << plain(message.Text(c.language)) << '\n';
}

void reportDriverErrors(CliContext& c, CDriver& driver) {
    // No context object is given, so the connection lasts as long as the driver and c must outlive
    // it. Flushing puts each error out at once.
    QObject::connect(&driver, &CDriver::Error,
                     [&c](qint32 number, const QString& description, const QString& function) {
                         c.err << cliText(c, CliText::DriverError, function, description, number) << '\n';
                         c.err.flush();
                     });
}

qint32 openInstrument(CliContext& c, CDriver& driver, const ConnectionOptions& connection, QString& detected,
                      bool forFirmwareUpdate) {
    // `detected` belongs to the caller: the connection ends with this call, before it can outlive it.
    QObject scope;
    QObject::connect(&driver, &CDriver::InvalidFirmware, &scope,
                     [&detected](const QString& f) { detected = f; });
    // The language and the port settings go in first, so they are in place when the port is
    // opened.
    driver.setLanguage(c.language);
    connection.applyTo(driver);
    return forFirmwareUpdate ? driver.OpenPortForFirmwareUpdate() : driver.OpenPort();
}

void reportNotReady(CliContext& c, CDriver& driver, qint32 status, const QString& detected) {
    // The driver's firmware error and firmware info are read here, before openForWork closes the
    // port.
    const OpenOutcome outcome =
        OpenOutcome::For(status, driver.FirmwareError(), detected, driver.GetDriverInfo(DRI_FIRMWARE));
    if (outcome.message) {
        reportMessage(c, *outcome.message);
        return;
    }
    // With no message for this outcome, the line is the shell's text 409, then the NotReady text
    // filled with the status name, such as "COMMUNICATION_ERROR".
    c.err << plain(FStr(shellTexts(), c.language, 409)) << ": "
          << cliText(c, CliText::NotReady, openStatusName(status)) << '\n';
}

bool openForWork(CliContext& c, CDriver& driver, const ConnectionOptions& connection) {
    QString detected;
    const qint32 status = openInstrument(c, driver, connection, detected);
    if (status == OPS_OK) return true;
    reportNotReady(c, driver, status, detected);
    driver.ClosePort();
    return false;
}

// Gives up to seven significant digits, with an exponent when needed: 123.456789 gives "123.4568",
// and 12345678 gives "1.234568e+07".
QString number7(double v) { return QString::asprintf("%.7g", v); }

// True only when --json appears on the command line, because optionNames lists just the options
// that were found there.
bool jsonOutput(const CliContext& c) { return c.parser.optionNames().contains(QStringLiteral("json")); }
