/*
 * Runs the command line's archive forms: importing an instrument's database into an archive,
 * listing what the archive holds, and exporting or evaluating one instrument's archived
 * measurements, with an optional wear trend per location. archiveOptions assembles the option set,
 * borrowing some of export's and evaluate's options, while the *Without lists name the options
 * each form does not take. archiveFaults gathers option faults before any work starts.
 * archiveCommand resolves the archive connection, then dispatches on the first argument and falls
 * back to listing. Export and evaluate narrow the measurements with readFilter, and both need
 * exactly one instrument left.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include "Archive.h"
#include "ArchiveExportSource.h"
#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "CliSettings.h"
#include "ConnectionOptions.h"
#include "Evaluation.h"
#include "EvaluationTable.h"
#include "EvaluationTexts.h"
#include "ExportRun.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "ProgressBar.h"
#include "ReadDownload.h"
#include "WearTrend.h"

namespace {

// The last of an option's names, which the lists below use to identify options.
QString name(const QCommandLineOption& option) { return option.names().last(); }

// Export's and evaluate's own options, which `archive export` and `archive evaluate` take as they are.
const QStringList kExportOwn{QStringLiteral("output"), QStringLiteral("format"), QStringLiteral("gps"),
                             QStringLiteral("fahrenheit"), QStringLiteral("force")};
// Evaluate's own options that the archive forms borrow unchanged.
const QStringList kEvaluateOwn{QStringLiteral("rules"), QStringLiteral("colour"), QStringLiteral("surface"),
                               QStringLiteral("min")};
// Options that narrow which archived measurements are used.
const QStringList kFilter{QStringLiteral("serial"), QStringLiteral("from"), QStringLiteral("to"),
                          QStringLiteral("location")};
// Options that only the wear trend uses.
const QStringList kTrend{QStringLiteral("trend"), QStringLiteral("applied")};

}  // namespace

// The archive's own options come first, then the trend pair, then copies of the borrowed ones.
QList<QCommandLineOption> archiveOptions() {
    QList<QCommandLineOption> options{
        {QStringLiteral("archive"),
         QStringLiteral("The archive, sqlite:FILE or postgresql://USER@HOST/DB (default: the stored "
                        "ArchiveConnection, else archive.sqlite in the user's data folder)."),
         QStringLiteral("URL")},
        {QStringLiteral("json"), QStringLiteral("JSON instead of tab-separated lines.")},
        {QStringLiteral("serial"), QStringLiteral("Only the instrument with this serial number."),
         QStringLiteral("N")},
        {QStringLiteral("from"), QStringLiteral("Only measurements from this day on (YYYY-MM-DD)."),
         QStringLiteral("DATE")},
        {QStringLiteral("to"), QStringLiteral("Only measurements up to this day (YYYY-MM-DD)."),
         QStringLiteral("DATE")},
        {QStringLiteral("location"), QStringLiteral("Only the series of this location (letter case aside)."),
         QStringLiteral("TEXT")},
    };
    options << QCommandLineOption(
                   QStringLiteral("trend"),
                   QStringLiteral("With evaluate: the wear trend of each location measured in at "
                                  "least three surveys, and the day its mean RL reaches the limit."))
            << QCommandLineOption(
                   QStringLiteral("applied"),
                   QStringLiteral("With --trend: the day the marking was applied (YYYY-MM-DD), for "
                                  "the trend over the marking's age."),
                   QStringLiteral("DATE"));
    // Copies export's own options, so their help text and value names match the export command.
    for (const QCommandLineOption& o : exportOptions())
        if (kExportOwn.contains(name(o))) options << o;
    for (const QCommandLineOption& o : evaluateOptions())
        if (kEvaluateOwn.contains(name(o))) options << o;
    return options;
}

// Import reads from the instrument, so it takes no filter, export, evaluate or trend options, and
// no JSON.
QStringList archiveImportWithout() {
    return QStringList{QStringLiteral("json")} + kFilter + kExportOwn + kEvaluateOwn + kTrend;
}
// Listing takes --json but nothing that narrows or shapes output.
QStringList archiveListWithout() { return kFilter + kExportOwn + kEvaluateOwn + kTrend; }
// Export takes the filter and its own options, but not JSON or evaluation settings.
QStringList archiveExportWithout() { return QStringList{QStringLiteral("json")} + kEvaluateOwn + kTrend; }
// Evaluate takes everything except export's file options.
QStringList archiveEvaluateWithout() { return kExportOwn; }

// Precedence is --archive, then the stored setting, then the default. An --archive given empty
// also falls through to the default. With faults null, only the empty result reports a failure.
std::optional<ArchiveConnection> chosenArchive(const CliContext& c, QStringList* faults) {
    QString text = c.parser.value(QStringLiteral("archive"));
    const bool given = c.parser.isSet(QStringLiteral("archive"));
    if (!given) text = CliSettings::storedArchiveConnection();
    if (text.isEmpty()) text = ArchiveConnection::defaultText();
    std::optional<ArchiveConnection> connection = ArchiveConnection::parse(text);
    // The fault names where the bad text came from, so the user knows what to fix.
    if (!connection && faults)
        *faults << cliText(c, CliText::ArchiveUrl,
                           given ? QStringLiteral("--archive") : QStringLiteral("ArchiveConnection"), text);
    return connection;
}

namespace {

// The measurements the options choose; a fault for each date that is none.
ArchiveFilter readFilter(const CliContext& c, QStringList* faults) {
    // Unset options leave their fields empty.
    ArchiveFilter filter;
    filter.serialNumber = c.parser.value(QStringLiteral("serial"));
    filter.location = c.parser.value(QStringLiteral("location"));
    QDate applied;
    // --applied is parsed only to check it: its date is written to a local variable and then
    // dropped.
    for (const auto& [option, date] :
         {std::pair{QStringLiteral("from"), &filter.from}, std::pair{QStringLiteral("to"), &filter.to},
          std::pair{QStringLiteral("applied"), &applied}}) {
        // An unset option is skipped, so its date stays null and does not filter.
        if (!c.parser.isSet(option)) continue;
        const QString text = c.parser.value(option);
        *date = QDate::fromString(text, Qt::ISODate);
        // An invalid date still goes into the filter as a null date; it is reported only when
        // faults are wanted.
        if (!date->isValid() && faults)
            *faults << cliText(c, CliText::DateExpected, QStringLiteral("--") + option, text);
    }
    return filter;
}

}  // namespace

QStringList archiveFaults(const CliContext& c, const CliAction& action) {
    QStringList faults;
    // Only the faults matter here; the parsed connection is dropped.
    chosenArchive(c, &faults);
    const QString form = QString::fromLatin1(action.name);
    if (form == QLatin1String("export") || form == QLatin1String("evaluate")) readFilter(c, &faults);
    if (form == QLatin1String("export")) {
        // The options are parsed only for their faults and then thrown away.
        ExportOptions options;
        faults += exportFileOptions(c, options);
    } else if (form == QLatin1String("evaluate")) {
        EvaluationOptions options;
        std::optional<RuleSet> rules;
        faults += evaluationFromOptions(c, options, rules);
    }
    return faults;
}

namespace {

// On failure, prints the connection and the archive's own error.
bool openArchive(CliContext& c, Archive& archive) {
    if (archive.open()) return true;
    c.err << cliText(c, CliText::ArchiveUnavailable, archive.connection().displayText(), archive.lastError())
          << '\n';
    return false;
}

int importCommand(CliContext& c, const ConnectionOptions& connection, const ArchiveConnection& where) {
    // The archive first: a download that could go nowhere is not worth the wait.
    Archive archive(where);
    if (!openArchive(c, archive)) return EXIT_FAILED;
    CDriver driver;
    // Hooked before opening, so errors raised while connecting are shown too.
    reportDriverErrors(c, driver);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;
    ArchiveDownload download;
    // The time of the download, which is stored with it.
    download.when = SystemClock().now();
    ProgressBar bar(c.err, c.errIsTerminal);
    // Each step redraws the bar with the records read so far out of the total.
    const bool read = readDownload(driver, download, [&](int done, int count) {
        bar.show(done, count, FStr(exportTexts(), c.language, 354, done, count));
    });
    bar.end();
    // The instrument's reason for the failure is read before the port closes.
    const QString failure = read ? QString() : driver.GetResponseText(driver.ResponseCode());
    // The port closes on both paths, before the archive import, which needs no instrument.
    driver.ClosePort();
    if (!read) {
        c.err << cliText(c, CliText::DatabaseNotRead, failure) << '\n';
        return EXIT_FAILED;
    }
    // Reports how many measurements were new and how many were already present.
    const ArchiveImportResult result = archive.import(download);
    if (!result.ok) {
        c.err << cliText(c, CliText::ArchiveUnavailable, where.displayText(), result.error) << '\n';
        return EXIT_FAILED;
    }
    c.out << cliText(c, CliText::ArchiveImported, result.added, result.present) << '\n';
    return EXIT_OK;
}

int listCommand(CliContext& c, const ArchiveConnection& where) {
    Archive archive(where);
    if (!openArchive(c, archive)) return EXIT_FAILED;
    const QList<ArchivedInstrument> instruments = archive.instruments();
    const QList<ArchivedDownload> downloads = archive.downloads();
    const QList<ArchivedSeries> series = archive.series();
    // One JSON object with three arrays, in place of the tab-separated lines.
    if (jsonOutput(c)) {
        QJsonArray i, d, s;
        for (const ArchivedInstrument& x : instruments)
            i.append(QJsonObject{{QStringLiteral("serial"), x.serialNumber},
                                 {QStringLiteral("device"), x.device},
                                 {QStringLiteral("firmware"), x.firmware},
                                 {QStringLiteral("measurements"), x.measurements}});
        for (const ArchivedDownload& x : downloads)
            d.append(QJsonObject{{QStringLiteral("serial"), x.serialNumber},
                                 {QStringLiteral("when"), x.when},
                                 {QStringLiteral("records"), x.recordCount},
                                 {QStringLiteral("added"), x.added}});
        for (const ArchivedSeries& x : series)
            s.append(QJsonObject{{QStringLiteral("serial"), x.serialNumber},
                                 {QStringLiteral("location"), x.texts.value(0)},
                                 {QStringLiteral("street"), x.texts.value(1)},
                                 {QStringLiteral("seriesTime"), x.seriesTime},
                                 {QStringLiteral("first"), x.first},
                                 {QStringLiteral("last"), x.last},
                                 {QStringLiteral("measurements"), x.measurements}});
        c.out << QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("instruments"), i},
                                                             {QStringLiteral("downloads"), d},
                                                             {QStringLiteral("series"), s}})
                                       .toJson());
        return EXIT_OK;
    }
    const QChar tab(u'\t');
    // The first column names the kind of line, so the three lists can share one stream.
    for (const ArchivedInstrument& x : instruments)
        c.out << "instrument" << tab << x.serialNumber << tab << x.device << tab << x.firmware << tab
              << x.measurements << '\n';
    for (const ArchivedDownload& x : downloads)
        c.out << "download" << tab << x.serialNumber << tab << x.when << tab << x.recordCount << tab
              << x.added << '\n';
    for (const ArchivedSeries& x : series)
        c.out << "series" << tab << x.serialNumber << tab << x.texts.value(0) << tab << x.texts.value(1)
              << tab << x.first << tab << x.last << tab << x.measurements << '\n';
    return EXIT_OK;
}

// The one instrument the filter leaves; says why on stderr when none or several.
std::optional<ArchiveDownload> chosenInstrument(CliContext& c, Archive& archive) {
    // Invalid dates are not reported here; their null dates just leave that bound open.
    const QList<ArchiveDownload> groups = archive.measurements(readFilter(c, nullptr));
    if (groups.isEmpty()) {
        c.err << cliText(c, CliText::ArchiveEmpty) << '\n';
        return std::nullopt;
    }
    // Lists the serial numbers, so the user can choose one with --serial.
    if (groups.size() > 1) {
        QStringList serials;
        for (const ArchiveDownload& g : groups) serials << g.serialNumber;
        c.err << cliText(c, CliText::ArchiveSeveral, serials.join(QLatin1String(", "))) << '\n';
        return std::nullopt;
    }
    return groups.first();
}

int exportArchived(CliContext& c, const ArchiveConnection& where) {
    ExportOptions options;
    // Faults are ignored here; only the options it fills are used.
    exportFileOptions(c, options);
    // Celsius unless --fahrenheit is set.
    options.celsius = !c.parser.isSet(QStringLiteral("fahrenheit"));
    options.language = c.language;
    Archive archive(where);
    if (!openArchive(c, archive)) return EXIT_FAILED;
    const std::optional<ArchiveDownload> chosen = chosenInstrument(c, archive);
    if (!chosen) return EXIT_FAILED;
    ArchiveExportSource source(*chosen);
    ExportRun run(source, options);
    const ExportResult result = run.run();
    // Turns CR LF into plain newlines for terminal output.
    const QString text =
        ExportRun::resultText(result, c.language).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (result.failure != ExportFailure::None) {
        c.err << text << '\n';
        return EXIT_FAILED;
    }
    // The waypoint note goes to stderr, so stdout holds only the result text.
    if (result.exported > 0 && !result.waypointFileName.isEmpty())
        c.err << cliText(c, CliText::Waypoints, result.waypointFileName) << '\n';
    c.out << text << '\n';
    return EXIT_OK;
}

Survey surveyOf(const ArchiveDownload& group) {
    Survey survey;
    survey.instrument = group.device;
    survey.serialNumber = group.serialNumber;
    survey.firmware = group.firmware;
    // Each record is numbered by its position in the group.
    for (int i = 0; i < group.records.size(); ++i) {
        const ArchiveRecord& a = group.records[i];
        survey.records << SurveyRecord::fromDatabaseRecord(i, a.record, a.seriesTime, a.is15m);
    }
    return survey;
}

// An empty string when there is no date.
QString dayText(const std::optional<QDate>& day) { return day ? day->toString(Qt::ISODate) : QString(); }

// Every instrument's series of a location are its surveys, whichever instrument measured them.
int trendArchived(CliContext& c, Archive& archive, const RuleSet& rules, const EvaluationOptions& options) {
    // All instruments the filter leaves, not just one.
    const QList<ArchiveDownload> groups = archive.measurements(readFilter(c, nullptr));
    QMap<QString, QString> names;
    QMap<QString, QList<WearSurvey>> surveys;
    QMap<QString, std::pair<QDate, std::optional<double>>> latestLimit;
    for (const ArchiveDownload& group : groups) {
        const Survey survey = surveyOf(group);
        for (const SeriesEvaluation& s : evaluateSurvey(survey, rules, options).series) {
            // Only RL series that contain measurements feed the trend.
            if (s.quantity != Quantity::RL || s.stats.count == 0) continue;
            // The key ignores case and surrounding spaces, so "Süd " and "süd" count as one
            // location; the name shown is the last spelling seen.
            const QString key = s.texts.value(0).trimmed().toLower();
            const QDate day = survey.records.value(s.firstRecord).time.date();
            names.insert(key, s.texts.value(0).trimmed());
            surveys[key] << WearSurvey{day, judgedMean(s.stats.mean)};
            // Keeps the limit of the latest survey day; with <=, a later group on the same day
            // replaces an earlier one.
            if (!latestLimit.contains(key) || latestLimit[key].first <= day)
                latestLimit[key] = {day, s.limit};
        }
    }
    QDate applied;
    // An invalid or absent --applied becomes nullopt, which drops the trend by age.
    if (c.parser.isSet(QStringLiteral("applied")))
        applied = QDate::fromString(c.parser.value(QStringLiteral("applied")), Qt::ISODate);
    QJsonArray json;
    const QChar tab(u'\t');
    // The header is printed only for tab-separated output.
    if (!jsonOutput(c))
        c.out << "location\tsurveys\tfirst\tlast\trl-per-year\tlimit\tlimit-reached\tlimit-reached-by-age\n";
    // QMap iterates keys in sorted order, so locations come out alphabetically by key.
    for (auto it = surveys.cbegin(); it != surveys.cend(); ++it) {
        const std::optional<WearTrend> t =
            wearTrend(it.value(), latestLimit[it.key()].second,
                      applied.isValid() ? std::optional<QDate>(applied) : std::nullopt);
        // Locations for which wearTrend returns no trend are left out.
        if (!t) continue;
        const QString limit = t->limit ? number7(*t->limit) : QString();
        if (jsonOutput(c)) {
            json.append(
                QJsonObject{{QStringLiteral("location"), names[it.key()]},
                            {QStringLiteral("surveys"), int(t->surveys.size())},
                            {QStringLiteral("first"), dayText(t->surveys.first().date)},
                            {QStringLiteral("last"), dayText(t->surveys.last().date)},
                            {QStringLiteral("rlPerYear"), t->perYear},
                            {QStringLiteral("limit"), t->limit ? QJsonValue(*t->limit) : QJsonValue()},
                            {QStringLiteral("limitReached"), dayText(t->limitReached)},
                            {QStringLiteral("limitReachedByAge"), dayText(t->limitReachedByAge)}});
            continue;
        }
        c.out << names[it.key()] << tab << t->surveys.size() << tab << dayText(t->surveys.first().date) << tab
              << dayText(t->surveys.last().date) << tab << QString::number(t->perYear, 'f', 1) << tab << limit
              << tab << dayText(t->limitReached) << tab << dayText(t->limitReachedByAge) << '\n';
    }
    // The JSON array is printed once, after every location has been gathered.
    if (jsonOutput(c)) c.out << QString::fromUtf8(QJsonDocument(json).toJson());
    return EXIT_OK;
}

int evaluateArchived(CliContext& c, const ArchiveConnection& where) {
    EvaluationOptions options;
    std::optional<RuleSet> rules;
    // Any option fault ends with a usage exit before the archive opens.
    if (!evaluationFromOptions(c, options, rules).isEmpty()) return EXIT_USAGE;
    Archive archive(where);
    if (!openArchive(c, archive)) return EXIT_FAILED;
    // The trend uses every instrument, so it skips the one-instrument check.
    if (c.parser.isSet(QStringLiteral("trend"))) return trendArchived(c, archive, *rules, options);
    const std::optional<ArchiveDownload> chosen = chosenInstrument(c, archive);
    if (!chosen) return EXIT_FAILED;
    const SurveyEvaluation evaluation = evaluateSurvey(surveyOf(*chosen), *rules, options);
    // No series is only a note on stderr; the table or JSON is still printed, and the exit is OK.
    if (evaluation.series.isEmpty())
        c.err << evaluationText(ET_NO_SERIES, c.language).replace(QLatin1String("\r\n"), QLatin1String("\n"))
              << '\n';
    if (jsonOutput(c))
        c.out << QString::fromUtf8(evaluationJson(evaluation));
    else
        c.out << evaluationTable(evaluation);
    return EXIT_OK;
}

}  // namespace

int archiveCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    const std::optional<ArchiveConnection> where = chosenArchive(c);
    // An unusable connection is a usage error; no fault list is passed here.
    if (!where) return EXIT_USAGE;
    const QString form = args.value(0);
    if (form == QLatin1String("import")) return importCommand(c, connection, *where);
    if (form == QLatin1String("export")) return exportArchived(c, *where);
    if (form == QLatin1String("evaluate")) return evaluateArchived(c, *where);
    // Any other word, or none, lists the archive.
    return listCommand(c, *where);
}
