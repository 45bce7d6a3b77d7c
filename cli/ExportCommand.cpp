#include <QFileInfo>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "ExportRun.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "ProgressBar.h"

namespace {

QString plain(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

QList<QCommandLineOption> exportOptions() {
    return {
        {QStringLiteral("output"), QStringLiteral("export: the measurement file to write."),
         QStringLiteral("FILE")},
        {QStringLiteral("format"), QStringLiteral("export: xlsx|text (default: from the file's extension)."),
         QStringLiteral("F")},
        {QStringLiteral("gps"), QStringLiteral("export: also write GPS waypoints, pcx5|fugawi."),
         QStringLiteral("G")},
        {QStringLiteral("fahrenheit"), QStringLiteral("export: temperatures in °F instead of °C.")},
        {QStringLiteral("clear"),
         QStringLiteral("export: delete the records from the instrument once every file is safely written.")},
    };
}

int exportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    if (!args.isEmpty()) {
        c.err << "unexpected argument \"" << args.first() << "\"\n";
        return EXIT_USAGE;
    }
    ExportOptions options;
    options.fileName = c.parser.value(QStringLiteral("output"));
    if (options.fileName.isEmpty()) {
        c.err << "export needs --output FILE\n";
        return EXIT_USAGE;
    }
    options.fileName = QFileInfo(options.fileName).absoluteFilePath();
    const QString format = c.parser.value(QStringLiteral("format")).toLower();
    if (format.isEmpty())
        options.format = ExportRun::formatForFileName(options.fileName);
    else if (format == QLatin1String("text"))
        options.format = ExportFormat::Text;
    else if (format == QLatin1String("xlsx"))
        options.format = ExportFormat::Workbook;
    else {
        c.err << "--format: expected xlsx|text, got \"" << format << "\"\n";
        return EXIT_USAGE;
    }
    if (c.parser.isSet(QStringLiteral("gps"))) {
        const QString gps = c.parser.value(QStringLiteral("gps")).toLower();
        if (gps == QLatin1String("pcx5"))
            options.waypoints = WaypointFormat::Pcx5;
        else if (gps == QLatin1String("fugawi"))
            options.waypoints = WaypointFormat::CommaDelimited;
        else {
            c.err << "--gps: expected pcx5|fugawi, got \"" << gps << "\"\n";
            return EXIT_USAGE;
        }
    }
    options.celsius = !c.parser.isSet(QStringLiteral("fahrenheit"));
    options.clearAfterwards = c.parser.isSet(QStringLiteral("clear"));
    options.language = c.language;

    CDriver driver;
    reportDriverErrors(driver, c.err);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;

    DriverExportSource source(driver);
    ExportRun run(source, options);
    ProgressBar bar(c.err, c.errIsTerminal);
    QString remaining;
    // One bar per step: the database image (newer instruments), the records, the deletion.
    int step = 0;
    auto show = [&](int which, qint64 done, qint64 total, const QString& label) {
        if (step != which) bar.end();
        step = which;
        bar.show(done, total, label, remaining);
    };
    run.onRemaining = [&](qint64 seconds) { remaining = ExportRun::remainingText(seconds, c.language); };
    run.onDownload = [&](qint64 received, qint64 announced) {
        show(1, received, announced, FStr(exportTexts(), c.language, 357, received, announced));
    };
    run.onProgress = [&](int done, int count) {
        show(2, done, count, FStr(exportTexts(), c.language, 354, done, count));
    };
    run.onDeletion = [&](int done, int count) {
        show(3, done, count, FStr(exportTexts(), c.language, 358, done, count));
    };
    const ExportResult result = run.run();
    bar.end();
    driver.ClosePort();

    const QString text = plain(ExportRun::resultText(result, c.language));
    if (result.failure != ExportFailure::None) {
        c.err << text << '\n';
        if (options.clearAfterwards) c.err << "No record was deleted from the instrument.\n";
        return EXIT_FAILED;
    }
    if (result.exported > 0 && !result.waypointFileName.isEmpty())
        c.err << "waypoints: " << result.waypointFileName << '\n';
    if (options.clearAfterwards && result.count > 0 && !result.cleared) {
        c.out << text << '\n';
        // It says that the files are kept.
        if (result.deletionFailure == DeletionFailure::Changed) {
            c.err << plain(FStr(exportTexts(), c.language, 368)) << '\n';
            return EXIT_FAILED;
        }
        if (result.deletionFailure == DeletionFailure::Unchanged)
            c.err << "The instrument did not delete its records: its database is the same as before.\n";
        else
            c.err << "The instrument stopped answering while its records were being deleted; "
                  << result.deleted << " of " << result.count << " records are known to be deleted.\n";
        c.err << "The exported files are kept.\n";
        return EXIT_FAILED;
    }
    c.out << text << '\n';
    return EXIT_OK;
}
