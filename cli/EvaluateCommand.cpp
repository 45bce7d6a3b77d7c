#include <QLocale>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "Evaluation.h"
#include "EvaluationTable.h"
#include "EvaluationTexts.h"
#include "ReadSurvey.h"

namespace {

QString plain(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

QList<QCommandLineOption> evaluateOptions() {
    return {
        {QStringLiteral("rules"),
         QStringLiteral("evaluate, report: the rule set, en1436|en1436-qd|us-minimum or a JSON file (default "
                        "en1436)."),
         QStringLiteral("RULES")},
        {QStringLiteral("colour"),
         QStringLiteral("evaluate, report: white|yellow, for records without a colour code (default white)."),
         QStringLiteral("C")},
        {QStringLiteral("surface"),
         QStringLiteral("evaluate, report: asphalt|concrete, the road surface (default asphalt)."),
         QStringLiteral("S")},
        {QStringLiteral("min"),
         QStringLiteral("evaluate, report: the contract's limit, replacing the rule's."),
         QStringLiteral("RL")},
        {QStringLiteral("json"), QStringLiteral("evaluate: a JSON array instead of the table.")},
    };
}

int evaluateInstrument(CliContext& c, const ConnectionOptions& connection, const QStringList& args,
                       SurveyEvaluation& evaluation) {
    if (!args.isEmpty()) {
        c.err << "unexpected argument \"" << args.first() << "\"\n";
        return EXIT_USAGE;
    }
    EvaluationOptions options;
    const QString colour = c.parser.value(QStringLiteral("colour"));
    if (!colour.isEmpty()) {
        const std::optional<MarkingColour> chosen = colourFromName(colour);
        if (!chosen) {
            c.err << "--colour: expected white|yellow, got \"" << colour << "\"\n";
            return EXIT_USAGE;
        }
        options.colour = *chosen;
    }
    const QString surface = c.parser.value(QStringLiteral("surface"));
    if (!surface.isEmpty()) {
        const std::optional<RoadSurface> chosen = surfaceFromName(surface);
        if (!chosen) {
            c.err << "--surface: expected asphalt|concrete, got \"" << surface << "\"\n";
            return EXIT_USAGE;
        }
        options.surface = *chosen;
    }
    if (c.parser.isSet(QStringLiteral("min"))) {
        const QString text = c.parser.value(QStringLiteral("min"));
        bool ok = false;
        const double minimum = QLocale::c().toDouble(text, &ok);
        if (!ok || !(minimum >= 0) || minimum > 1e6) {
            c.err << "--min: expected a number such as 100 or 82.5, got \"" << text << "\"\n";
            return EXIT_USAGE;
        }
        options.minimum = minimum;
    }
    const QString rulesName = c.parser.isSet(QStringLiteral("rules"))
                                  ? c.parser.value(QStringLiteral("rules"))
                                  : QStringLiteral("en1436");
    QString message;
    const std::optional<RuleSet> rules = loadRuleSet(rulesName, c.language, &message);
    if (!rules) {
        c.err << plain(message) << '\n';
        return EXIT_USAGE;
    }

    CDriver driver;
    reportDriverErrors(driver, c.err);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;
    Survey survey;
    const bool read = readSurvey(driver, survey);
    const QString failure = read ? QString() : driver.GetResponseText(driver.ResponseCode());
    driver.ClosePort();
    if (!read) {
        c.err << plain(evaluationText(ET_ERR_READ, c.language, failure)) << '\n';
        return EXIT_FAILED;
    }
    evaluation = evaluateSurvey(survey, *rules, options);
    if (evaluation.series.isEmpty()) c.err << plain(evaluationText(ET_NO_SERIES, c.language)) << '\n';
    return EXIT_OK;
}

int evaluateCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    SurveyEvaluation evaluation;
    const int code = evaluateInstrument(c, connection, args, evaluation);
    if (code != EXIT_OK) return code;
    if (c.parser.isSet(QStringLiteral("json")))
        c.out << QString::fromUtf8(evaluationJson(evaluation));
    else
        c.out << evaluationTable(evaluation);
    return EXIT_OK;
}
