// The PDF report read back as text, and the painters on series of every odd shape.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "ChartPainter.h"
#include "Evaluation.h"
#include "EvaluationReport.h"
#include "MapPainter.h"

namespace {

// A survey of `seriesCount` series of ten readings along a road, the last series with 15 m values only.
Survey survey(int seriesCount) {
    // Record numbers run on across series, so series 2 starts at 20. Each series is one hour after
    // the previous one from 08:00. Its values cycle 0, 3, 6, 9 above a base of 60 + 25 × series;
    // for example, series 1, reading 5 gets 60 + 25 + 3 × 1 = 88.
    Survey s;
    s.instrument = QStringLiteral("HRV 2600");
    s.serialNumber = QStringLiteral("352100417");
    s.firmware = QStringLiteral("HRV-2600 2.03");
    int number = 0;
    for (int series = 0; series < seriesCount; ++series) {
        for (int i = 0; i < 10; ++i) {
            SurveyRecord r;
            r.number = number++;
            r.seriesTime = QDateTime(QDate(2026, 4, 14), QTime(8, 0)).addSecs(3600 * series);
            r.seriesTexts = {QStringLiteral("Ort %1").arg(series), QStringLiteral("B 54")};
            r.rl = 60 + 25 * series + 3 * (i % 4);
            r.qd = 130;
            r.is15m = series == seriesCount - 1;
            r.colourCode = 1;
            // Only even-numbered series get positions, so odd series exercise the report's text
            // for a series without positions.
            if (series % 2 == 0) r.position = GeoPoint{51.5 - 0.0009 * i, 7.46 + 0.0001 * i};
            s.records.append(r);
        }
    }
    return s;
}

// On failure this returns a marker text instead of aborting, so every later `contains` check fails
// and prints that marker as the reason.
QString pdfText(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return QStringLiteral("<not written>");
    f.close();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing: scripts/install-deps installs poppler-utils>");
    QProcess p;
    // `-layout` keeps table columns on one line, which the row regex in `contents` needs; "-"
    // sends the text to standard output.
    p.start(tool, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // A run that is still going after sixty seconds, or that exits non-zero, is treated as a
    // failure.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

ReportOptions options(int language, const QLocale& locale) {
    // A fixed report time and version keep the text reproducible, and "9.8.7" is among the
    // expected strings.
    return {language, locale, QDateTime(QDate(2026, 12, 13), QTime(12, 0)), QStringLiteral("9.8.7")};
}

}  // namespace

class TestEvaluationReport : public QObject {
    Q_OBJECT

private slots:
    void contents_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("English, C numbers") << int(LNG_ENGLISH) << QLocale::c()
                                            << QStringList{"Survey evaluation",
                                                           "Instrument",
                                                           "HRV 2600",
                                                           "352100417",
                                                           "HRV-2600 2.03",
                                                           "EN 1436 dry RL",
                                                           "Lumora Tools 9.8.7",
                                                           "Page 1 of ",
                                                           "Series 2026-04-14T08:00:00",
                                                           "Ort 0 · B 54",
                                                           "No readings to evaluate",
                                                           "not judged",
                                                           "No positions in this series"};
        QTest::newRow("German, German numbers")
            << int(LNG_GERMAN) << QLocale(QLocale::German, QLocale::Germany)
            << QStringList{"Auswertung der Messungen",     "Seriennummer",    "Seite 1 von ", "Mittelwert",
                           "Keine auswertbaren Messungen", "nicht beurteilt", "Strecke (m)"};
    }
    void contents() {
        QFETCH(int, language);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        // Four series of ten readings: series 1 and 3 lack positions, and series 3 holds only 15 m
        // values.
        const SurveyEvaluation e = evaluateSurvey(survey(4), *RuleSet::shipped(QStringLiteral("en1436")), {});
        const QString text = pdfText(evaluationReportPdf(e, options(language, locale)));
        for (const QString& s : expected) QVERIFY2(text.contains(s), qPrintable(s + " missing in:\n" + text));
        // Every series with a reading: its mean in the regional settings' numbers, and its class.
        for (const SeriesEvaluation& s : e.series) {
            // Series with no counted readings are skipped here; the expected-strings list covers
            // the messages printed for them.
            if (s.stats.count == 0) continue;
            // The mean is formatted as the report is expected to print it, with one decimal in the
            // row's locale. Series 0 sums to 600 + 39 = 639 over ten readings, so a mean of 63.9
            // shows as "63.9" under C and "63,9" under German.
            const QString mean = locale.toString(judgedMean(s.stats.mean), 'f', 1);
            // With the multiline option, ^ matches at each line start, so label, mean and class
            // must appear in that order on one text line. Only the label and mean are escaped.
            const QRegularExpression row("^\\s*" + QRegularExpression::escape(s.label) + "\\s.*\\s" +
                                             QRegularExpression::escape(mean) + "\\s.*\\s" + s.achievedClass +
                                             "\\s",
                                         QRegularExpression::MultilineOption);
            QVERIFY2(row.match(text).hasMatch(), qPrintable(s.label + " " + mean + " " + s.achievedClass));
        }
    }

    // "Page n of N" counts the pages there are, the summary running over several of them.
    void pageNumbers() {
        // Ninety series give a summary too long for one page.
        const SurveyEvaluation e =
            evaluateSurvey(survey(90), *RuleSet::shipped(QStringLiteral("en1436")), {});
        const QString text = pdfText(evaluationReportPdf(e, options(LNG_ENGLISH, QLocale::c())));
        // pdftotext ends every page with a form feed, so the form-feed count equals the page
        // count.
        const qsizetype pages = text.count(QLatin1Char('\f'));
        QVERIFY2(pages > 3, qPrintable(text.left(2000)));
        for (qsizetype page = 1; page <= pages; ++page)
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)),
                     qPrintable(QString::number(page)));
        // No footer may name a page past the last one.
        QVERIFY(!text.contains(QStringLiteral("Page %1 of").arg(pages + 1)));
        // The summary's header comes again on the page it runs over to.
        QVERIFY(text.count(QStringLiteral("Readings")) > e.series.size() + 1);
    }

    void notWritten() {
        QTemporaryDir dir;
        // The "missing" subdirectory is never created, so opening the file must fail.
        const QString file = dir.filePath(QStringLiteral("missing/report.pdf"));
        const SurveyEvaluation e = evaluateSurvey(survey(2), *RuleSet::shipped(QStringLiteral("en1436")), {});
        QString error;
        QVERIFY(!writeEvaluationReport(file, e, options(LNG_ENGLISH, QLocale::c()), &error));
        QVERIFY2(error.startsWith(QStringLiteral("The report ") + file +
                                  QStringLiteral(" could not be written: ")),
                 qPrintable(error));
        // A failed write must leave no partial file behind.
        QVERIFY(!QFile::exists(file));
    }

    // Whatever a series looks like, both painters draw something inside their area and nothing outside it.
    void paintersOnOddSeries_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<bool>>("located");
        QTest::addColumn<bool>("sameSpot");
        QTest::addColumn<bool>("withRule");
        // The rows cover no readings, a single reading, zero map extent, partial positions, values
        // far out of range with no rules, and all-zero values.
        QTest::newRow("no readings") << QList<double>{} << QList<bool>{} << false << true;
        QTest::newRow("one reading with a position")
            << QList<double>{120} << QList<bool>{true} << false << true;
        QTest::newRow("all at one spot")
            << QList<double>{120, 130, 140} << QList<bool>{true, true, true} << true << true;
        QTest::newRow("some without positions")
            << QList<double>{120, 0, 140} << QList<bool>{true, false, true} << false << true;
        QTest::newRow("huge values, no rule")
            << QList<double>{1e6, 2e6} << QList<bool>{false, false} << false << false;
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << QList<bool>{false, false, false} << false
                                  << true;
    }
    void paintersOnOddSeries() {
        QFETCH(QList<double>, values);
        QFETCH(QList<bool>, located);
        QFETCH(bool, sameSpot);
        QFETCH(bool, withRule);
        Survey s;
        for (qsizetype i = 0; i < values.size(); ++i) {
            SurveyRecord r;
            r.number = static_cast<int>(i);
            r.rl = values[i];
            // With `sameSpot`, every located record shares one coordinate. Otherwise, latitudes
            // are 0.001 apart per index.
            if (located[i]) r.position = GeoPoint{51.5 + (sameSpot ? 0 : 0.001 * i), 7.46};
            s.records.append(r);
        }
        RuleSet rules = *RuleSet::shipped(QStringLiteral("en1436"));
        if (!withRule) rules.rules.clear();
        // `value(0)` gives a default-constructed series when the evaluation has none, as in the
        // "no readings" row.
        SeriesEvaluation series = evaluateSurvey(s, rules, {}).series.value(0);
        // Both painters share one signature, so the same bounds check runs on each.
        for (auto paint : {&ChartPainter::paint, &MapPainter::paint}) {
            QImage image(420, 320, QImage::Format_ARGB32);
            // With a transparent start, any pixel with non-zero alpha counts as drawn.
            image.fill(Qt::transparent);
            {
                // The inner scope destroys the painter, which ends painting before the pixels are
                // read.
                QPainter painter(&image);
                PaintStyle style;
                // Point 0 is highlighted even in the row with no readings.
                style.highlightedPoint = 0;
                paint(painter, QRectF(10, 10, 400, 300), series, style);
            }
            bool inside = false, outside = false;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const bool drawn = qAlpha(image.pixel(x, y)) != 0;
                    // The test area covers x 10 to 409 and y 10 to 309, matching QRectF(10, 10,
                    // 400, 300).
                    const bool within = x >= 10 && x < 410 && y >= 10 && y < 310;
                    (within ? inside : outside) |= drawn;
                }
            QVERIFY(inside);
            QVERIFY(!outside);
        }
    }
};

QTEST_MAIN(TestEvaluationReport)
#include "tst_evaluationreport.moc"
