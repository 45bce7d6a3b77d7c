#include "EvaluationReport.h"

QByteArray evaluationReportPdf(const SurveyEvaluation& evaluation, const ReportOptions& options) {
    Q_UNUSED(evaluation);
    Q_UNUSED(options);
    return {};
}

bool writeEvaluationReport(const QString& fileName, const SurveyEvaluation& evaluation,
                           const ReportOptions& options, QString* error) {
    Q_UNUSED(fileName);
    Q_UNUSED(evaluation);
    Q_UNUSED(options);
    Q_UNUSED(error);
    return false;
}
