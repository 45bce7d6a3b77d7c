#include "EvaluationTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    QJsonArray array;
    const QStringList keys = evaluationTableHeader();
    for (const SeriesEvaluation& s : evaluation.series) {
        const QStringList row = evaluationTableRow(s);
        QJsonObject o;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys[i];
            const QString& cell = row[i];
            const bool numeric = (i >= 1 && i <= 7) || key == QLatin1String("limit");
            if (!numeric)
                o.insert(key,
                         cell.isEmpty() && key != QLatin1String("series") ? QJsonValue() : QJsonValue(cell));
            else if (cell.isEmpty())
                o.insert(key, QJsonValue());
            else
                o.insert(key, QLocale::c().toDouble(cell));
        }
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
