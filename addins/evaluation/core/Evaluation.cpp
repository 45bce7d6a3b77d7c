/*
 * Groups a survey's records into series, evaluates each series against a rule set and the user's
 * options, and loads rule sets by id or from a file. evaluateSurvey hands each series from
 * groupSeries to evaluateSeries. evaluateSeries works in order: it picks the colour, quantity,
 * rule and limit, then builds one point per record, then the distances, then the statistics. The
 * class and the verdict come last and are taken from the mean rounded to one decimal.
 */
#include "Evaluation.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "EvaluationTexts.h"
#include "Geodesy.h"
#include "SeriesGrouping.h"

namespace {

// The colour most of the series' readings were measured on, where the instrument said; else the user's.
std::pair<MarkingColour, bool> seriesColour(const Survey& survey, const SurveySeries& series,
                                            const EvaluationOptions& options) {
    // Records without a recognised colour code count for neither colour. No codes at all gives the
    // user's colour and false. A tie, such as 2 white and 2 yellow, gives the user's colour but
    // true. A majority, such as 3 white and 1 yellow, gives White and true.
    int white = 0, yellow = 0;
    for (int index : series.records) {
        const std::optional<MarkingColour> c = colourFromCode(survey.records[index].colourCode);
        if (c == MarkingColour::White) ++white;
        if (c == MarkingColour::Yellow) ++yellow;
    }
    if (white == 0 && yellow == 0) return {options.colour, false};
    if (white == yellow) return {options.colour, true};
    return {white > yellow ? MarkingColour::White : MarkingColour::Yellow, true};
}

}  // namespace

// For example, 99.96 becomes 999.6, which rounds to 1000 and gives 100.0.
double judgedMean(double mean) { return std::round(mean * 10) / 10; }

SeriesEvaluation evaluateSeries(const Survey& survey, const SurveySeries& series, const RuleSet& rules,
                                const EvaluationOptions& options) {
    SeriesEvaluation e;
    e.series = series;
    e.label = series.label;
    // An empty series keeps the default first record and texts.
    if (!series.records.isEmpty()) {
        const SurveyRecord& first = survey.records[series.records.front()];
        e.firstRecord = first.number;
        e.texts = first.seriesTexts;
    }
    std::tie(e.colour, e.colourFromInstrument) = seriesColour(survey, series, options);
    e.quantity = options.quantity.value_or(rules.mainQuantity());
    if (const MarkingRule* rule =
            rules.find({e.colour, options.surface, options.permanence, e.quantity, options.markingAgeDays}))
        e.rule = *rule;
    // A user's minimum wins over the rule's limit. With neither, there is no limit, so no point is
    // below it and there is no verdict.
    e.limit = options.minimum ? options.minimum : e.rule ? e.rule->limit() : std::nullopt;

    QList<std::optional<GeoPoint>> positions;
    QList<double> counted;
    for (int index : series.records) {
        const SurveyRecord& r = survey.records[index];
        SeriesPoint p;
        p.record = index;
        p.number = r.number;
        // Any quantity other than RL reads the Qd value.
        p.value = e.quantity == Quantity::RL ? r.rl : r.qd;
        // A value of 0 is what both generations report for a measurement without it, not a reading.
        p.counted = !(e.quantity == Quantity::RL && r.is15m) && p.value > 0;
        // Only counted values can be below the limit.
        p.belowLimit = p.counted && e.limit && p.value < *e.limit;
        p.position = r.position;
        positions.append(r.position);
        if (p.counted) counted.append(p.value);
        e.points.append(p);
    }
    // Positions include uncounted records, so the distances line up index for index with e.points.
    const QList<std::optional<double>> distances = distancesAlong(positions);
    for (qsizetype i = 0; i < e.points.size(); ++i) e.points[i].distance = distances[i];

    // The statistics cover counted values only.
    e.stats = Statistics::of(counted, e.limit);
    // A series without counted values keeps no class and no verdict.
    if (e.stats.count > 0) {
        const double mean = judgedMean(e.stats.mean);
        if (e.rule) e.achievedClass = e.rule->achievedClass(mean);
        // For example, a mean of 99.96 is judged as 100.0, which passes a limit of 100.
        if (e.limit) e.verdict = mean >= *e.limit ? Verdict::Pass : Verdict::Fail;
    }
    return e;
}

SurveyEvaluation evaluateSurvey(const Survey& survey, const RuleSet& rules,
                                const EvaluationOptions& options) {
    SurveyEvaluation result{survey, rules, options, {}};
    for (const SurveySeries& series : groupSeries(survey.records))
        result.series.append(evaluateSeries(survey, series, rules, options));
    return result;
}

std::optional<RuleSet> loadRuleSet(const QString& idOrFile, int language, QString* message) {
    const QString id = idOrFile.toLower();
    // Shipped ids match in any letter case; a file path is opened exactly as given.
    if (RuleSet::shippedIds().contains(id)) return RuleSet::shipped(id);
    QFile file(idOrFile);
    // A missing path, a directory or an unopenable file all give the unknown-rules message, which
    // lists the shipped ids joined by '|'.
    if (!QFileInfo(idOrFile).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (message)
            *message = evaluationText(ET_ERR_UNKNOWN_RULES, language, idOrFile,
                                      RuleSet::shippedIds().join(QLatin1Char('|')));
        return std::nullopt;
    }
    QString error;
    std::optional<RuleSet> set = RuleSet::fromJson(file.readAll(), &error);
    if (!set) {
        if (message) *message = evaluationText(ET_ERR_RULES_JSON, language, idOrFile, error);
        return std::nullopt;
    }
    // A file's set without an id takes the file's name, for example "city.json".
    if (set->id.isEmpty()) set->id = QFileInfo(idOrFile).fileName();
    return set;
}
