#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "SurveyEvaluation.h"

// `lumora evaluate`'s output: a header line and one tab-separated line per series, numbers in the C
// locale with one decimal, an empty sd for a single reading.
QStringList evaluationTableHeader();
QStringList evaluationTableRow(const SeriesEvaluation& series);
QString evaluationTable(const SurveyEvaluation& evaluation);
// The same as a JSON array of objects (keys as the table's header; numbers as numbers, absent ones null).
QByteArray evaluationJson(const SurveyEvaluation& evaluation);
// A figure as the table shows it: one decimal, C locale.
QString tableFigure(double value);
