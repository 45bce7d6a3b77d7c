/*
 * Runs the evaluate command: it reads a survey from the instrument, rates it against a rule set,
 * and prints the result as a table or as JSON. readEvaluationOptions turns --colour, --surface,
 * --min and --rules into options and a loaded rule set, collecting every fault. evaluateFaults
 * calls it before any instrument is opened, and evaluateInstrument calls it again before it opens
 * the driver, reads the survey, closes the port and evaluates. evaluateCommand only formats the
 * result.
 */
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
         QStringLiteral("The rule set, en1436|en1436-qd|us-minimum or a JSON file (default en1436)."),
         QStringLiteral("RULES")},
        {QStringLiteral("colour"),
         QStringLiteral("white|yellow, for records without a colour code (default white)."),
         QStringLiteral("C")},
        {QStringLiteral("surface"), QStringLiteral("asphalt|concrete, the road surface (default asphalt)."),
         QStringLiteral("S")},
        {QStringLiteral("min"), QStringLiteral("The contract's limit, replacing the rule's."),
         QStringLiteral("RL")},
        {QStringLiteral("json"), QStringLiteral("A JSON array instead of the table.")},
    };
}

namespace {

// The evaluation the options ask for; a fault for each value that is none.
QStringList readEvaluationOptions(const CliContext& c, EvaluationOptions& options,
                                  std::optional<RuleSet>& rules) {
    QStringList faults;
    const QString colour = c.parser.value(QStringLiteral("colour"));
    // An empty value keeps the default colour. An unknown one becomes a fault, and reading goes on
    // so that all the faults are told together.
    if (!colour.isEmpty()) {
        if (const std::optional<MarkingColour> chosen = colourFromName(colour))
            options.colour = *chosen;
        else
            faults << cliText(c, CliText::OneOf, QStringLiteral("--colour"), QStringLiteral("white|yellow"),
                              colour);
    }
    const QString surface = c.parser.value(QStringLiteral("surface"));
    if (!surface.isEmpty()) {
        if (const std::optional<RoadSurface> chosen = surfaceFromName(surface))
            options.surface = *chosen;
        else
            faults << cliText(c, CliText::OneOf, QStringLiteral("--surface"),
                              QStringLiteral("asphalt|concrete"), surface);
    }
    if (c.parser.isSet(QStringLiteral("min"))) {
        const QString text = c.parser.value(QStringLiteral("min"));
        bool ok = false;
        // The C locale reads "0.5" on any system and refuses "0,5". The test !(minimum >= 0) also
        // refuses NaN and negative values, and anything over 1e6 is refused as well.
        const double minimum = QLocale::c().toDouble(text, &ok);
        if (!ok || !(minimum >= 0) || minimum > 1e6)
            faults << cliText(c, CliText::NumberExpected, QStringLiteral("--min"), text);
        else
            options.minimum = minimum;
    }
    // Without --rules, the en1436 set is loaded.
    const QString rulesName = c.parser.isSet(QStringLiteral("rules"))
                                  ? c.parser.value(QStringLiteral("rules"))
                                  : QStringLiteral("en1436");
    QString message;
    rules = loadRuleSet(rulesName, c.language, &message);
    // rules is empty exactly when this fault is added, so an empty fault list means rules holds a
    // set.
    if (!rules) faults << plain(message);
    return faults;
}

}  // namespace

QStringList evaluationFromOptions(const CliContext& c, EvaluationOptions& options,
                                  std::optional<RuleSet>& rules) {
    return readEvaluationOptions(c, options, rules);
}

// The action is unused, and the values read are thrown away; only the faults count.
QStringList evaluateFaults(const CliContext& c, const CliAction&) {
    EvaluationOptions options;
    std::optional<RuleSet> rules;
    return readEvaluationOptions(c, options, rules);
}

int evaluateInstrument(CliContext& c, const ConnectionOptions& connection, const QStringList&,
                       SurveyEvaluation& evaluation) {
    EvaluationOptions options;
    std::optional<RuleSet> rules;
    // The faults were told before the instrument was opened.
    if (!readEvaluationOptions(c, options, rules).isEmpty()) return EXIT_USAGE;

    CDriver driver;
    reportDriverErrors(c, driver);
    // When opening fails, openForWork reports the reason and closes the port itself.
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;
    Survey survey;
    const bool read = readSurvey(driver, survey);
    // The response text is read before ClosePort, while the driver still holds the reply that
    // failed.
    const QString failure = read ? QString() : driver.GetResponseText(driver.ResponseCode());
    driver.ClosePort();
    if (!read) {
        c.err << plain(evaluationText(ET_ERR_READ, c.language, failure)) << '\n';
        return EXIT_FAILED;
    }
    // rules holds a set here, because readEvaluationOptions returned no faults above.
    evaluation = evaluateSurvey(survey, *rules, options);
    // Having no series is a note, not a failure: the command still ends with EXIT_OK and prints
    // the empty result.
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
