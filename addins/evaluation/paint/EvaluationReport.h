#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QString>

#include "Language.h"
#include "SurveyEvaluation.h"

struct ReportOptions {
    int language = LNG_ENGLISH;
    QLocale locale;  // the regional settings the report's numbers and dates follow
    QDateTime date;  // the report's date, from the caller's clock
    QString programVersion;
};

// The acceptance report as a PDF: a header (instrument, serial number, firmware, date, rule set and its
// source, program version), a summary table, then per series its table, chart and map; page numbers.
// The file appears only when it was written whole. False with `error` in the user's language otherwise.
bool writeEvaluationReport(const QString& fileName, const SurveyEvaluation& evaluation,
                           const ReportOptions& options, QString* error);
// The same pages as PDF bytes.
QByteArray evaluationReportPdf(const SurveyEvaluation& evaluation, const ReportOptions& options);
