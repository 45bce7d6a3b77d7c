#pragma once

// Survey evaluation: performance classes, series statistics and verdicts for a retroreflectometer's database.
//
// The core (lumora_evaluation_core, Qt Core and the driver) decides everything; the painters and the PDF
// report (lumora_evaluation_paint, Qt Gui) and the command line only present it.
//
//   Survey survey;                                       // Survey.h: instrument, serial, firmware, records
//   readSurvey(driver, survey);                          // ReadSurvey.h: from an opened instrument
//   // or survey.records << SurveyRecord::fromDatabaseRecord(n, record, seriesTime);
//   QString message;
//   auto rules = loadRuleSet("en1436", language, &message);  // or a shipped id / a user's JSON file
//   EvaluationOptions options;                           // colour, surface, permanence, --min, age
//   SurveyEvaluation result = evaluateSurvey(survey, *rules, options);
//   for (const SeriesEvaluation& s : result.series)      // SeriesEvaluation.h
//       s.label, s.stats.mean, s.stats.sd, s.achievedClass, s.limit, s.verdict, s.points (chart and map)
//   evaluationTable(result) / evaluationJson(result)      // EvaluationTable.h: `lumora evaluate`'s output
//   evaluationText(number, language)                     // EvaluationTexts.h: captions and messages
//
// Painting (paint/): ChartPainter::paint(painter, rect, series, style) draws the series' values by distance
// or by record with the limit and the class minimums; MapPainter::paint(painter, rect, series, style) the
// positions coloured by verdict with a scale bar and a north arrow; writeEvaluationReport(file, result,
// reportOptions, &error) the PDF.
//
// Rules: a series is judged by its mean, rounded to the one decimal the results show, so that a shown mean
// of 100.0 never fails a limit of 100. Deleted records belong to no series; 15 m values are left out of an RL
// evaluation (they still count for Qd), and so is a value of 0, which is how the instruments report a
// measurement without that value.

#include <QString>
#include <optional>

#include "EvaluationOptions.h"
#include "RuleSet.h"
#include "SeriesEvaluation.h"
#include "Survey.h"
#include "SurveyEvaluation.h"

SurveyEvaluation evaluateSurvey(const Survey& survey, const RuleSet& rules, const EvaluationOptions& options);
SeriesEvaluation evaluateSeries(const Survey& survey, const SurveySeries& series, const RuleSet& rules,
                                const EvaluationOptions& options);

// A shipped set by its id ("en1436", "en1436-qd", "us-minimum") or a user's JSON file by its name. On
// failure, none and `message` in the user's language.
std::optional<RuleSet> loadRuleSet(const QString& idOrFile, int language, QString* message);

// The mean as it is judged and shown: rounded to one decimal.
double judgedMean(double mean);
