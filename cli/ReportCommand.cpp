/*
 * Adds the PDF report command to the command line: reportOptions names its --output and --force
 * options, reportFaults checks them before anything runs, and reportCommand evaluates the
 * instrument and writes the PDF. The checks of evaluateFaults come first and the refusal of the
 * export file rules is added after them, so all faults are named together.
 */
#include <QFileInfo>
#include <QGuiApplication>

#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "EvaluationReport.h"
#include "EvaluationTexts.h"
#include "ExportFileRules.h"
#include "LumoraVersion.h"

QList<QCommandLineOption> reportOptions() {
    return {{QStringLiteral("output"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE")},
            {QStringLiteral("force"), QStringLiteral("Replace an existing file.")}};
}

QStringList reportFaults(const CliContext& c, const CliAction& action) {
    QStringList faults = evaluateFaults(c, action);
    const QString output = c.parser.value(QStringLiteral("output"));
    if (output.isEmpty()) return faults;  // named as a missing option
    const QString refusal =
        ExportFileRules::refusal({QFileInfo(output).absoluteFilePath(), ExportFileRules::Action::Write},
                                 c.parser.isSet(QStringLiteral("force")), c.language);
    if (!refusal.isEmpty()) faults << refusal;
    return faults;
}

int reportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    // The path is made absolute once, so the writer and the closing message use the same full
    // name; a relative "out.pdf" becomes that name inside the current folder.
    const QString fileName = QFileInfo(c.parser.value(QStringLiteral("output"))).absoluteFilePath();
    // Text in a PDF needs the fonts of the GUI library; the program starts it for this command.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        c.err << "report: the program was started without its drawing library\n";
        return EXIT_FAILED;
    }
    SurveyEvaluation evaluation;
    // A code other than EXIT_OK from the evaluation ends the command with that same code, and no
    // file is written.
    const int code = evaluateInstrument(c, connection, args, evaluation);
    if (code != EXIT_OK) return code;

    ReportOptions options;
    options.language = c.language;
    options.locale = QLocale();
    options.date = QDateTime::currentDateTime();
    options.programVersion = QStringLiteral(LUMORA_VERSION);
    QString error;
    if (!writeEvaluationReport(fileName, evaluation, options, &error)) {
        c.err << error << '\n';
        return EXIT_FAILED;
    }
    // The message names the full path and the number of series that were evaluated.
    c.err << evaluationText(ET_REPORT_WRITTEN, c.language, fileName,
                            QString::number(evaluation.series.size()))
          << '\n';
    return EXIT_OK;
}
