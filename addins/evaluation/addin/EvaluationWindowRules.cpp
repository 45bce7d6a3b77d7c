/*
 * Computes what the evaluation window shows, apart from its widgets. It decides which controls are
 * enabled, builds the localized table header and one row per evaluated series, and turns byte and
 * record counts into progress values and texts. It also forms default and completed names for the
 * PDF report and the GIS file. Figures use the caller's locale with one decimal, and texts come
 * from the evaluation text tables in the given language.
 */
#include "EvaluationWindowRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "Evaluation.h"
#include "EvaluationTexts.h"
#include "EvaluationWindowTexts.h"
#include "ExportFileRules.h"
#include "GisFile.h"
#include "Language.h"

namespace LumoraEvaluation {

namespace {

// One decimal, with the locale's decimal separator.
QString figure(double value, const QLocale& locale) { return locale.toString(value, 'f', 1); }

// A missing value gives an empty cell rather than a zero.
QString optionalFigure(const std::optional<double>& value, const QLocale& locale) {
    return value ? figure(*value, locale) : QString();
}

}  // namespace

QList<RuleSetItem> EvaluationWindowRules::shippedRuleSets() {
    QList<RuleSetItem> items;
    for (const QString& id : RuleSet::shippedIds()) {
        const std::optional<RuleSet> rules = RuleSet::shipped(id);
        // A shipped id that yields no rule set is listed under its id.
        items.append({id, rules ? rules->name : id});
    }
    return items;
}

bool EvaluationWindowRules::colourChoiceMatters(const Survey& survey) {
    return std::any_of(survey.records.begin(), survey.records.end(), [](const SurveyRecord& r) {
        // Only records that are not deleted count; the colour choice matters when any of them has
        // a code that maps to no colour.
        return !r.deleted && !colourFromCode(r.colourCode).has_value();
    });
}

bool EvaluationWindowRules::surfaceChoiceMatters(const RuleSet& rules) {
    return std::any_of(rules.rules.begin(), rules.rules.end(),
                       [](const MarkingRule& rule) { return rule.surface.has_value(); });
}

ControlStates EvaluationWindowRules::controlStates(bool reading, const Survey& survey, const RuleSet* rules,
                                                   bool ownLimitChecked, int seriesCount) {
    ControlStates s;
    // While reading, the default-constructed states are returned unchanged.
    if (reading) return s;
    s.ruleSet = true;
    s.colour = colourChoiceMatters(survey);
    s.surface = rules && surfaceChoiceMatters(*rules);
    s.ownLimit = true;
    s.limitValue = ownLimitChecked;
    // A report needs both a rule set and at least one series.
    s.saveReport = rules && seriesCount > 0;
    // The GIS file holds the records, in series or not, judged under the default rule set.
    s.saveGis = std::any_of(survey.records.cbegin(), survey.records.cend(),
                            [](const SurveyRecord& r) { return !r.deleted; });
    return s;
}

double EvaluationWindowRules::initialOwnLimit(const SurveyEvaluation& evaluation) {
    // Takes the first series that has a limit; with none, the own limit starts at 100.
    for (const SeriesEvaluation& s : evaluation.series)
        if (s.limit) return *s.limit;
    return 100;
}

QStringList EvaluationWindowRules::tableHeader(int language) {
    QStringList header;
    for (int number : {ET_SERIES, ET_RECORDS, ET_MEAN, ET_MIN, ET_MAX, ET_SD, ET_BELOW_LIMIT, ET_CLASS,
                       ET_LIMIT, ET_VERDICT})
        header << evaluationText(number, language);
    // The share below the limit is a percentage; its cells carry no sign.
    header[6] += QStringLiteral(" (%)");
    for (QString& caption : header) caption = twoLineCaption(caption);
    return header;
}

QString EvaluationWindowRules::twoLineCaption(const QString& caption) {
    constexpr qsizetype kLongest = 12;
    // A caption of at most 12 characters stays on one line.
    if (caption.size() <= kLongest) return caption;
    // The space nearest the middle, so both lines are about as long.
    qsizetype best = -1;
    for (qsizetype i = caption.indexOf(QLatin1Char(' ')); i >= 0;
         i = caption.indexOf(QLatin1Char(' '), i + 1))
        if (best < 0 || qAbs(caption.size() - 2 * i) < qAbs(caption.size() - 2 * best)) best = i;
    // With no space, a long caption stays on one line.
    if (best < 0) return caption;
    QString lines = caption;
    lines[best] = QLatin1Char('\n');
    return lines;
}

QString EvaluationWindowRules::seriesCaption(const SeriesEvaluation& series, const QLocale& locale) {
    QStringList parts;
    if (series.series.seriesTime.isValid())
        parts << locale.toString(series.series.seriesTime, QLocale::ShortFormat);
    for (int text : {0, 6}) {  // location and line
        const QString t = series.texts.value(text).trimmed();
        if (!t.isEmpty()) parts << t;
    }
    // With no time, location or line, the series label alone is the caption.
    if (parts.isEmpty()) parts << series.label;
    return parts.join(QStringLiteral(", "));
}

QString EvaluationWindowRules::verdictText(Verdict verdict, int language) {
    switch (verdict) {
        case Verdict::Pass:
            return evaluationText(ET_PASS, language);
        case Verdict::Fail:
            return evaluationText(ET_FAIL, language);
        case Verdict::None:
            break;
    }
    // Verdict::None, and any value outside the switch, reads as not judged.
    return evaluationText(ET_NOT_JUDGED, language);
}

SeriesRow EvaluationWindowRules::tableRow(const SeriesEvaluation& s, int language, const QLocale& locale) {
    // With no records, mean, minimum and maximum are left empty instead of showing meaningless
    // figures.
    const bool any = s.stats.count > 0;
    SeriesRow row;
    row.verdict = s.verdict;
    row.cells = {seriesCaption(s, locale),
                 locale.toString(s.stats.count),
                 any ? figure(judgedMean(s.stats.mean), locale) : QString(),
                 any ? figure(s.stats.min, locale) : QString(),
                 any ? figure(s.stats.max, locale) : QString(),
                 optionalFigure(s.stats.sd, locale),
                 optionalFigure(s.stats.belowLimitPct, locale),
                 s.achievedClass,
                 optionalFigure(s.limit, locale),
                 verdictText(s.verdict, language)};
    return row;
}

ProgressState EvaluationWindowRules::imageProgress(qint64 received, qint64 announced) {
    if (announced <= 0) return {0, 0};
    // A bar counts in int: large images in KiB.
    const qint64 scale = announced > 1000000 ? 1024 : 1;
    // Example: announced 3,000,000 and received 1,500,000 give {2929, 1464}; received is clamped
    // to 0..announced first.
    return {int(announced / scale), int(qBound<qint64>(0, received, announced) / scale)};
}

QString EvaluationWindowRules::imageProgressText(qint64 received, qint64 announced, int language,
                                                 const QLocale& locale) {
    // received is capped at announced, so the text never shows more than was announced.
    return evaluationWindowText(EW_READING_IMAGE, language, locale.toString(qMin(received, announced)),
                                locale.toString(announced));
}

QString EvaluationWindowRules::recordProgressText(int done, int count, int language, const QLocale& locale) {
    // qMax(done, 1) makes the first step read 1 rather than 0.
    return evaluationWindowText(EW_READING_RECORDS, language, locale.toString(qMax(done, 1)),
                                locale.toString(count));
}

QString EvaluationWindowRules::defaultReportFileName(const QString& folder, const Survey& survey,
                                                     const QDate& date, int language) {
    // Only characters every file system takes from what the instrument says about itself.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    QStringList parts{evaluationWindowText(EW_REPORT_NAME, language)};
    // Example: serial "AB 12/3" becomes "AB123"; at most 32 characters are kept, and an empty
    // result leaves the serial out.
    const QString serial = QString(survey.serialNumber).replace(unsafe, QString()).left(32);
    if (!serial.isEmpty()) parts << serial;
    if (date.isValid()) parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString name = parts.join(QLatin1Char('-')) + QStringLiteral(".pdf");
    // Without a folder, the bare name is returned.
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString EvaluationWindowRules::reportFileName(const QString& chosen) {
    const QString trimmed = chosen.trimmed();
    // A name that already has a suffix, of any kind, is kept, and an empty one stays empty; "out"
    // becomes "out.pdf".
    if (trimmed.isEmpty() || !QFileInfo(trimmed).suffix().isEmpty()) return trimmed;
    return trimmed + QStringLiteral(".pdf");
}

QString EvaluationWindowRules::defaultGisFileName(const QString& folder, const Survey& survey,
                                                  const QDate& date, int language) {
    QString name = defaultReportFileName(folder, survey, date, language);
    // Replaces the 4-character ".pdf" that defaultReportFileName always appends, so both defaults
    // share one base name.
    name.chop(int(QStringLiteral(".pdf").size()));
    return name + QStringLiteral(".gpkg");
}

QString EvaluationWindowRules::gisFileName(const QString& chosen) {
    const QString trimmed = chosen.trimmed();
    if (trimmed.isEmpty()) return trimmed;
    const std::optional<ExportFormat> format = ExportFileRules::formatForFileName(trimmed);
    // A name not read as a GIS format keeps its suffix and gets ".gpkg" appended after it.
    return format && isGisFormat(*format) ? trimmed : trimmed + QStringLiteral(".gpkg");
}

QString EvaluationWindowRules::gisWrittenText(const QString& file, int leftOut, int withoutGeometry,
                                              int language, const QLocale& locale) {
    QStringList parts{evaluationWindowText(EW_GIS_WRITTEN, language, QDir::toNativeSeparators(file))};
    // The counts of left-out records and of records without geometry appear only when above zero,
    // joined by "; ".
    if (leftOut > 0) parts << evaluationWindowText(EW_GIS_LEFT_OUT, language, locale.toString(leftOut));
    if (withoutGeometry > 0)
        parts << evaluationWindowText(EW_GIS_NO_GEOMETRY, language, locale.toString(withoutGeometry));
    return parts.join(QStringLiteral("; "));
}

}  // namespace LumoraEvaluation
