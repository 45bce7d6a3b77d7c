#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"

int recordsCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    if (!args.isEmpty()) {
        c.err << "unexpected argument \"" << args.first() << "\"\n";
        return EXIT_USAGE;
    }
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
        const QStringList row{QString::number(i),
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
        c.out << row.join(QLatin1Char('\t')) << '\n';
    }
    c.out.flush();
    c.err << count << " records\n";
    driver.ClosePort();
    return EXIT_OK;
}
