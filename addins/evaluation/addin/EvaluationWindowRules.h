#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "RuleSet.h"
#include "SeriesEvaluation.h"
#include "Survey.h"
#include "SurveyEvaluation.h"

namespace LumoraEvaluation {

// One entry of the rule-set list: a shipped set by its id or a user's file by its path.
struct RuleSetItem {
    QString id;
    QString name;
};

// What the window's controls allow at a moment.
struct ControlStates {
    bool ruleSet = false;
    bool colour = false;
    bool surface = false;
    bool ownLimit = false;
    bool limitValue = false;
    bool saveReport = false;
    bool saveGis = false;
};

// A progress bar's range and position.
struct ProgressState {
    int maximum = 0;
    int value = 0;
};

// One line of the series table as the window shows it.
struct SeriesRow {
    QStringList cells;
    Verdict verdict = Verdict::None;
};

// The decisions of the evaluation window, free of widgets.
class EvaluationWindowRules {
public:
    // The shipped rule sets, in the order the command line lists them, each under its name.
    static QList<RuleSetItem> shippedRuleSets();

    // The colour choice matters only for records whose instrument gave no colour code.
    static bool colourChoiceMatters(const Survey& survey);
    // The surface choice matters only for a rule set with a rule for one surface.
    static bool surfaceChoiceMatters(const RuleSet& rules);
    static ControlStates controlStates(bool reading, const Survey& survey, const RuleSet* rules,
                                       bool ownLimitChecked, int seriesCount);

    // The limit the own-limit field starts from: the rule's limit of the first judged series, else 100.
    static double initialOwnLimit(const SurveyEvaluation& evaluation);

    // The table's column captions and one series' cells, numbers in the operator's regional format. Long
    // captions of several words take two lines, so the figures' columns stay narrow.
    static QStringList tableHeader(int language);
    static QString twoLineCaption(const QString& caption);
    static SeriesRow tableRow(const SeriesEvaluation& series, int language, const QLocale& locale);
    // The series as the operator knows it: its time, location and line, where they are known.
    static QString seriesCaption(const SeriesEvaluation& series, const QLocale& locale);
    static QString verdictText(Verdict verdict, int language);

    // The progress of reading: the database image's bytes (newer firmware) or the records.
    static ProgressState imageProgress(qint64 received, qint64 announced);
    static QString imageProgressText(qint64 received, qint64 announced, int language, const QLocale& locale);
    static QString recordProgressText(int done, int count, int language, const QLocale& locale);

    // The report's first file name: "Evaluation-<serial>-<date>.pdf" (the stem in the operator's language)
    // in `folder`.
    static QString defaultReportFileName(const QString& folder, const Survey& survey, const QDate& date,
                                         int language);
    // A chosen name without an extension gets ".pdf".
    static QString reportFileName(const QString& chosen);
    // The GIS file's first name: the report's, as a GeoPackage.
    static QString defaultGisFileName(const QString& folder, const Survey& survey, const QDate& date,
                                      int language);
    // A chosen name without a GIS extension gets ".gpkg", as the writer gives it.
    static QString gisFileName(const QString& chosen);
    // What the window says once the GIS file is written: its name and the records without a position.
    static QString gisWrittenText(const QString& file, int leftOut, int withoutGeometry, int language,
                                  const QLocale& locale);
};

}  // namespace LumoraEvaluation
