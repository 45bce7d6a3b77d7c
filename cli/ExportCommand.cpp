#include <QFileInfo>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "ExportFileRules.h"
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
        {QStringLiteral("force"),
         QStringLiteral("export: replace existing files, and delete the GPS file of an earlier export beside "
                        "the output.")},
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
    std::optional<ExportFormat> asked;
    if (format == QLatin1String("text"))
        asked = ExportFormat::Text;
    else if (format == QLatin1String("xlsx"))
        asked = ExportFormat::Workbook;
    else if (!format.isEmpty()) {
        c.err << "--format: expected xlsx|text, got \"" << format << "\"\n";
        return EXIT_USAGE;
    }
    const ExportFileRules::FormatChoice choice =
        ExportFileRules::chooseFormat(options.fileName, asked, c.language);
    if (!choice.format) {
        c.err << choice.problem << '\n';
        return EXIT_USAGE;
    }
    options.format = *choice.format;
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
    const QStringList refusals =
        ExportFileRules::refusals(options, c.parser.isSet(QStringLiteral("force")), c.language);
    for (const QString& refusal : refusals) c.err << refusal << '\n';
    if (!refusals.isEmpty()) return EXIT_USAGE;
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
    run.onRemaining = [&](qint64 seconds) { remaining = ExportRun::remainingText(seconds, c.language); };
    run.onProgress = [&](int done, int count) {
        bar.show(done, count, FStr(exportTexts(), c.language, 354, done, count), remaining);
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
