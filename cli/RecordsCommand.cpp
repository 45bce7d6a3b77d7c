/*
 * Runs the records command: it reads the record count, then each record in turn. The records are
 * printed as tab-separated rows under a header line or, with --json, as one array of objects keyed
 * by the column names. The count follows on stderr. A failed read stops the command with failure
 * and closes the port.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"

namespace {

// The order of these names must match rowOf, because the JSON pairs names and values by position.
const QStringList kColumns{
    QStringLiteral("record"),   QStringLiteral("deleted"),   QStringLiteral("datetime"),
    QStringLiteral("qd"),       QStringLiteral("rl"),        QStringLiteral("average-counter"),
    QStringLiteral("location"), QStringLiteral("street"),    QStringLiteral("remark"),
    QStringLiteral("operator"), QStringLiteral("km"),        QStringLiteral("section"),
    QStringLiteral("line"),     QStringLiteral("direction"), QStringLiteral("typ"),
    QStringLiteral("standard"), QStringLiteral("gps-b"),     QStringLiteral("gps-l"),
    QStringLiteral("temp-c"),   QStringLiteral("rh"),        QStringLiteral("color"),
    QStringLiteral("rl15m"),    QStringLiteral("angle"),     QStringLiteral("calib-color")};

// The record number is the zero-based index used to read the record. The deleted flag is written
// as "1" or "0".
QStringList rowOf(qint32 i, const DatabaseRecord& r) {
    return {QString::number(i),
            r.Deleted ? QStringLiteral("1") : QStringLiteral("0"),
            r.DateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
            number7(r.Qd),
            number7(r.RL),
            QString::number(r.AverageCounter),
            r.Location,
            r.Street,
            r.Remark,
            r.Operator,
            r.km,
            r.Section,
            r.Line,
            r.Direction,
            r.Typ,
            r.Standard,
            r.GPSB,
            r.GPSL,
            r.tempC,
            r.rH,
            r.Color,
            r.RL15m,
            r.Angle,
            r.CalibColor};
}

}  // namespace

QList<QCommandLineOption> recordsOptions() {
    return {
        {QStringLiteral("json"),
         QStringLiteral("Print the records as one JSON array of objects, the columns as their keys.")},
    };
}

int recordsCommand(CliContext& c, const ConnectionOptions& connection, const QStringList&) {
    CDriver driver;
    reportDriverErrors(c, driver);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;
    const qint32 count = driver.GetDatabaseRecordCount();
    // A failed count stops the command before the header is printed.
    if (!driver.Success()) {
        c.err << cliText(c, CliText::DatabaseNotRead, driver.GetResponseText(driver.ResponseCode())) << '\n';
        driver.ClosePort();
        return EXIT_FAILED;
    }
    // The JSON array is printed whole or not at all; the text goes out row by row.
    const bool json = jsonOutput(c);
    QJsonArray array;
    if (!json) c.out << kColumns.join(QLatin1Char('\t')) << '\n';
    // With no records, the text output is the header alone and the JSON output is an empty array.
    for (qint32 i = 0; i < count; ++i) {
        DatabaseRecord r;
        driver.GetDatabaseRecord(i, r);
        if (!driver.Success()) {
            // Rows already printed are flushed before the error, so they come out ahead of it.
            c.out.flush();
            c.err << cliText(c, CliText::RecordNotRead, i, driver.GetResponseText(driver.ResponseCode()))
                  << '\n';
            driver.ClosePort();
            return EXIT_FAILED;
        }
        const QStringList row = rowOf(i, r);
        if (json) {
            QJsonObject object;
            for (qsizetype k = 0; k < kColumns.size(); ++k) object.insert(kColumns[k], row[k]);
            array.append(object);
        } else {
            c.out << row.join(QLatin1Char('\t')) << '\n';
        }
    }
    if (json) c.out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    c.out.flush();
    // The count goes to stderr, so stdout holds only the records.
    c.err << cliText(c, CliText::RecordCount, count) << '\n';
    driver.ClosePort();
    return EXIT_OK;
}
