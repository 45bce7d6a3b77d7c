/*
 * Turns series evaluations into rows of text cells in the header's column order. The table joins
 * the cells with tabs. The JSON output rewrites the same cells as objects, so both outputs always
 * agree. Figures use the C locale with one decimal, so the output does not depend on the user's
 * locale, and an absent value is an empty cell.
 */
#include "EvaluationTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include "Evaluation.h"

namespace {

QString optionalFigure(const std::optional<double>& v) { return v ? tableFigure(*v) : QString(); }

}  // namespace

QString tableFigure(double value) { return QLocale::c().toString(value, 'f', 1); }

QStringList evaluationTableHeader() {
    return {QStringLiteral("series"),  QStringLiteral("first-record"),    QStringLiteral("records"),
            QStringLiteral("rl-mean"), QStringLiteral("rl-min"),          QStringLiteral("rl-max"),
            QStringLiteral("rl-sd"),   QStringLiteral("below-limit-pct"), QStringLiteral("class"),
            QStringLiteral("limit"),   QStringLiteral("verdict")};
}

QStringList evaluationTableRow(const SeriesEvaluation& s) {
    // A series with no counted readings leaves mean, min and max empty; sd, below-limit and limit
    // are empty whenever they are absent.
    const bool any = s.stats.count > 0;
    return {s.label,
            QString::number(s.firstRecord),
            QString::number(s.stats.count),
            any ? tableFigure(judgedMean(s.stats.mean)) : QString(),
            any ? tableFigure(s.stats.min) : QString(),
            any ? tableFigure(s.stats.max) : QString(),
            optionalFigure(s.stats.sd),
            optionalFigure(s.stats.belowLimitPct),
            s.achievedClass,
            optionalFigure(s.limit),
            verdictName(s.verdict)};
}

QString evaluationTable(const SurveyEvaluation& evaluation) {
    QString text = evaluationTableHeader().join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const SeriesEvaluation& s : evaluation.series)
        text += evaluationTableRow(s).join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

QByteArray evaluationJson(const SurveyEvaluation& evaluation) {
    // Written by hand so that each object keeps the table's column order.
    const QStringList keys = evaluationTableHeader();
    // Encodes a one-element JSON array and strips the brackets, leaving an escaped string literal:
    // a"b becomes ["a\"b"] and then "a\"b".
    const auto quoted = [](const QString& text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QByteArray json = "[";
    for (qsizetype n = 0; n < evaluation.series.size(); ++n) {
        const QStringList row = evaluationTableRow(evaluation.series[n]);
        json += n == 0 ? "\n  {" : ",\n  {";
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys[i];
            const QString& cell = row[i];
            // Columns 1 to 7 (first-record through below-limit-pct) and limit are written
            // unquoted, since C-locale figures are valid JSON numbers. The class and the verdict
            // stay strings.
            const bool numeric = (i >= 1 && i <= 7) || key == QLatin1String("limit");
            json += (i == 0 ? "" : ", ") + quoted(key) + ": ";
            // An empty cell becomes null, except the series label, which stays "".
            if (cell.isEmpty() && key != QLatin1String("series"))
                json += "null";
            else
                json += numeric ? cell.toLatin1() : quoted(cell);
        }
        json += '}';
    }
    // No series gives "[]" on one line.
    json += evaluation.series.isEmpty() ? "]\n" : "\n]\n";
    return json;
}
