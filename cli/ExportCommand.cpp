/*
 * Runs the export command: it reads the output file, the format, the GPS waypoint format and the
 * clearing options, and it turns each bad value into a fault. exportFaults checks these options
 * before any work is done. exportCommand reads them again through readFormats, opens the
 * instrument and drives an ExportRun, and the run's callbacks feed a ProgressBar on stderr. With
 * --clear, each record the run hands over is added to an ArchiveCopy, and the run asks that copy
 * to keep itself before it deletes anything. The result's failure and deletion fields then choose
 * the messages and the exit code.
 */
#include <QFileInfo>

#include "ArchiveCopy.h"
#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "ExportFileRules.h"
#include "ExportRun.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "ProgressBar.h"
#include "ReadDownload.h"

namespace {

// Replaces CRLF pairs in result texts with bare newlines, so the lines written to the streams end
// with a newline only.
QString plain(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

// The GIS formats by their extensions' names.
std::optional<ExportFormat> gisFormatNamed(const QString& name) {
    for (ExportFormat f : {ExportFormat::GeoPackage, ExportFormat::GeoJson, ExportFormat::Kml,
                           ExportFormat::Gpx, ExportFormat::Shapefile, ExportFormat::Csv}) {
        // The name to match is the format's first extension without its first character; for
        // example, an extension ".gpkg" gives "gpkg". readFormats lowercases the value before
        // calling here, and it checks "text" and "xlsx" itself because they are not in this list.
        if (ExportFileRules::extensions(f).constFirst().mid(1) == name) return f;
    }
    return std::nullopt;
}

}  // namespace

// exportFaults and exportCommand look for an archive only when --clear is set, so --archive has no
// effect without it.
QList<QCommandLineOption> exportOptions() {
    return {
        {QStringLiteral("output"), QStringLiteral("The measurement file to write."), QStringLiteral("FILE")},
        {QStringLiteral("format"),
         QStringLiteral("xlsx|text|gpkg|geojson|kml|gpx|shp|csv (default: from the file's extension)."),
         QStringLiteral("F")},
        {QStringLiteral("gps"), QStringLiteral("Also write GPS waypoints, pcx5|fugawi."),
         QStringLiteral("G")},
        {QStringLiteral("fahrenheit"), QStringLiteral("Temperatures in °F instead of °C.")},
        {QStringLiteral("clear"),
         QStringLiteral("Delete the records from the instrument once every file is safely written.")},
        {QStringLiteral("archive"),
         QStringLiteral(
             "With --clear, the archive that keeps a copy before anything is deleted, sqlite:FILE or "
             "postgresql://USER@HOST/DB (default: the stored ArchiveConnection, else the user's own)."),
         QStringLiteral("URL")},
        {QStringLiteral("force"),
         QStringLiteral(
             "Replace existing files, and delete the GPS file of an earlier export beside the output.")},
    };
}

namespace {

// The file formats the options ask for; a fault for each value that is none of them.
QStringList readFormats(const CliContext& c, ExportOptions& options) {
    QStringList faults;
    options.fileName = QFileInfo(c.parser.value(QStringLiteral("output"))).absoluteFilePath();
    // Lowercased, so "--format GPKG" and "--format gpkg" choose the same format.
    const QString format = c.parser.value(QStringLiteral("format")).toLower();
    std::optional<ExportFormat> asked;
    // asked stays empty when --format is absent, which leaves chooseFormat to decide from the
    // file's extension.
    if (format == QLatin1String("text"))
        asked = ExportFormat::Text;
    else if (format == QLatin1String("xlsx"))
        asked = ExportFormat::Workbook;
    else if (const std::optional<ExportFormat> gis = gisFormatNamed(format))
        asked = gis;
    else if (!format.isEmpty())
        faults << cliText(c, CliText::OneOf, QStringLiteral("--format"),
                          QStringLiteral("xlsx|text|gpkg|geojson|kml|gpx|shp|csv"), format);
    // --gps is checked only when it is given; otherwise options.waypoints keeps the value
    // ExportOptions starts with.
    if (c.parser.isSet(QStringLiteral("gps"))) {
        const QString gps = c.parser.value(QStringLiteral("gps")).toLower();
        if (gps == QLatin1String("pcx5"))
            options.waypoints = WaypointFormat::Pcx5;
        else if (gps == QLatin1String("fugawi"))
            options.waypoints = WaypointFormat::CommaDelimited;
        else
            faults << cliText(c, CliText::OneOf, QStringLiteral("--gps"), QStringLiteral("pcx5|fugawi"), gps);
    }
    // Without a file name (a fault of its own) there is no extension to judge.
    if (!faults.isEmpty() || c.parser.value(QStringLiteral("output")).isEmpty()) return faults;
    // chooseFormat is reached only when no fault has been found yet. If it fails, its single
    // problem becomes the whole fault list.
    const ExportFileRules::FormatChoice choice =
        ExportFileRules::chooseFormat(options.fileName, asked, c.language);
    if (!choice.format) return {choice.problem};
    options.format = *choice.format;
    // Whether an existing file is refused depends on --force. Whatever refusals returns becomes
    // the fault list for an output whose format was found.
    return ExportFileRules::refusals(options, c.parser.isSet(QStringLiteral("force")), c.language);
}

}  // namespace

// Lets other callers fill ExportOptions through the same checks; reporting the faults is left to
// the caller.
QStringList exportFileOptions(const CliContext& c, ExportOptions& options) { return readFormats(c, options); }

// chosenArchive is handed the same list, so an archive problem is reported together with any
// format faults.
QStringList exportFaults(const CliContext& c, const CliAction&) {
    ExportOptions options;
    QStringList faults = readFormats(c, options);
    if (c.parser.isSet(QStringLiteral("clear"))) chosenArchive(c, &faults);
    return faults;
}

int exportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList&) {
    ExportOptions options;
    // The faults are dropped here; only the fields readFormats fills in options are used.
    readFormats(c, options);
    options.celsius = !c.parser.isSet(QStringLiteral("fahrenheit"));
    options.clearAfterwards = c.parser.isSet(QStringLiteral("clear"));
    options.language = c.language;

    CDriver driver;
    reportDriverErrors(c, driver);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;

    DriverExportSource source(driver);
    ExportRun run(source, options);
    ProgressBar bar(c.err, c.errIsTerminal);
    // The time-left text set by onRemaining is passed to every bar as its detail, so it appears
    // only when stderr is a terminal.
    QString remaining;
    // One bar per step: the database image (newer instruments), the records, the deletion.
    int step = 0;
    // When the step number changes, the previous bar is ended first, so each step's bar starts on
    // a line of its own. The first call also calls end, and end writes no line while nothing is
    // drawn.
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
    // Records leave the instrument only once the archive holds them.
    std::optional<ArchiveCopy> copy;
    if (options.clearAfterwards) {
        copy.emplace(*chosenArchive(c));
        readIdentity(driver, copy->download);
        // The copy is stamped with the instrument's identity and the time of this download before
        // the run hands over its first record.
        copy->download.when = SystemClock().now();
        // Each record is converted through the driver as it passes. keepCopy then lets the run
        // save the copy, and receive its error, before deleting.
        run.onRecord = [&](int number, const DatabaseRecord& r) {
            copy->add(archiveRecord(driver, number, r));
        };
        run.keepCopy = [&](QString& error) { return copy->keep(error); };
    }
    const ExportResult result = run.run();
    // Ends the last step's bar, so the result text starts on a new line.
    bar.end();
    driver.ClosePort();

    const QString text = plain(ExportRun::resultText(result, c.language));
    // The run's failure text goes to stderr, and with --clear the note that nothing was deleted
    // follows it.
    if (result.failure != ExportFailure::None) {
        c.err << text << '\n';
        if (options.clearAfterwards) c.err << cliText(c, CliText::NothingDeleted) << '\n';
        return EXIT_FAILED;
    }
    // The waypoint file is named only when at least one record was exported.
    if (result.exported > 0 && !result.waypointFileName.isEmpty())
        c.err << cliText(c, CliText::Waypoints, result.waypointFileName) << '\n';
    // Records were written but not all of them were deleted. The result text still goes to stdout,
    // each branch below gives its own message, and every branch ends with EXIT_FAILED.
    if (options.clearAfterwards && result.count > 0 && !result.cleared) {
        c.out << text << '\n';
        // It says that the files are kept.
        if (result.deletionFailure == DeletionFailure::Changed) {
            c.err << plain(FStr(exportTexts(), c.language, 368)) << '\n';
            return EXIT_FAILED;
        }
        if (result.deletionFailure == DeletionFailure::NotKept) {
            // copy is always set here, because clearAfterwards is what caused it to be emplaced.
            c.err << cliText(c, CliText::ArchiveNotKept, copy->connection().displayText(), result.keepError)
                  << '\n'
                  << cliText(c, CliText::NothingDeleted) << '\n';
            return EXIT_FAILED;
        }
        // When the deletion stopped part-way, the message gives how many records went, for example
        // 4 of 10.
        if (result.deletionFailure == DeletionFailure::Unchanged)
            c.err << cliText(c, CliText::DeletionUnchanged) << '\n';
        else
            c.err << cliText(c, CliText::DeletionStopped, result.deleted, result.count) << '\n';
        c.err << cliText(c, CliText::FilesKept) << '\n';
        return EXIT_FAILED;
    }
    // On success, the result goes to stdout and the position lines go to stderr.
    c.out << text << '\n';
    for (const QString& line : ExportRun::positionTexts(result, c.language)) c.err << plain(line) << '\n';
    return EXIT_OK;
}
