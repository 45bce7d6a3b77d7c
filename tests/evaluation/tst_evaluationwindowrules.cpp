// The evaluation window's decisions: which choices apply, what the series table shows, the progress and
// the report's file name.

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "EvaluationWindowRules.h"
#include "EvaluationWindowTexts.h"
#include "Language.h"

using namespace LumoraEvaluation;

namespace {

// A record with only its colour code and deleted flag set.
SurveyRecord record(int colourCode, bool deleted = false) {
    SurveyRecord r;
    r.colourCode = colourCode;
    r.deleted = deleted;
    return r;
}

// One series evaluation with fixed texts and statistics; only the count, mean, standard deviation
// and verdict vary between rows.
SeriesEvaluation judged(int count, double mean, std::optional<double> sd, Verdict verdict) {
    SeriesEvaluation s;
    s.label = QStringLiteral("2026-04-14T08:12:00");
    s.series.seriesTime = QDateTime(QDate(2026, 4, 14), QTime(8, 12));
    // Seven text slots with the middle ones empty; the captions in tableRow_data show Arnfeld and
    // Randlinie rechts but not B 54, so not every slot reaches the caption.
    s.texts = QStringList{QStringLiteral("Arnfeld"),         QStringLiteral("B 54"), {}, {}, {}, {},
                          QStringLiteral("Randlinie rechts")};
    s.stats.count = count;
    s.stats.mean = mean;
    s.stats.min = 289;
    // Shown rounded to one decimal with a group separator: "1,337.3" in English, "1.337,3" in
    // German.
    s.stats.max = 1337.26;
    s.stats.sd = sd;
    s.stats.belowLimitPct = 12.5;
    s.achievedClass = QStringLiteral("R5");
    s.limit = 100;
    s.verdict = verdict;
    return s;
}

}  // namespace

class TestEvaluationWindowRules : public QObject {
    Q_OBJECT

private slots:
    void colourChoice_data() {
        // The colour choice matters when any record that is not deleted has a code other than 1 or
        // 2, as 0 and 4 do; deleted records and an empty database never make it matter.
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<bool>>("deleted");
        QTest::addColumn<bool>("matters");
        QTest::newRow("every record white or yellow")
            << QList<int>{1, 2, 1} << QList<bool>{false, false, false} << false;
        QTest::newRow("one without a code")
            << QList<int>{1, 0, 2} << QList<bool>{false, false, false} << true;
        QTest::newRow("an unknown code") << QList<int>{1, 4} << QList<bool>{false, false} << true;
        QTest::newRow("only a deleted one without") << QList<int>{1, 0} << QList<bool>{false, true} << false;
        QTest::newRow("empty database") << QList<int>{} << QList<bool>{} << false;
    }
    void colourChoice() {
        QFETCH(QList<int>, codes);
        QFETCH(QList<bool>, deleted);
        QFETCH(bool, matters);
        Survey survey;
        // The deleted list must be as long as the codes list.
        for (qsizetype i = 0; i < codes.size(); ++i) survey.records << record(codes[i], deleted[i]);
        QCOMPARE(EvaluationWindowRules::colourChoiceMatters(survey), matters);
    }

    void surfaceChoice_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("matters");
        // Of these three rule sets only the Qd one depends on the surface.
        QTest::newRow("EN 1436 RL") << "en1436" << false;
        QTest::newRow("EN 1436 Qd") << "en1436-qd" << true;
        QTest::newRow("US minimum") << "us-minimum" << false;
    }
    void surfaceChoice() {
        QFETCH(QString, id);
        QFETCH(bool, matters);
        const std::optional<RuleSet> rules = RuleSet::shipped(id);
        QVERIFY(rules);
        QCOMPARE(EvaluationWindowRules::surfaceChoiceMatters(*rules), matters);
    }

    void controlStates_data() {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<int>("colourCode");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("ownLimit");
        QTest::addColumn<int>("series");
        // One digit per control, in the order the loop in controlStates reads them.
        QTest::addColumn<QString>("enabled");  // rule set, colour, surface, own limit, limit, report, GIS
        // While reading every control is off, whatever the other inputs.
        QTest::newRow("reading") << true << 0 << "en1436-qd" << true << 3 << "0000000";
        QTest::newRow("read, colours from the instrument")
            << false << 1 << "en1436" << false << 3 << "1001011";
        QTest::newRow("read, no colour codes, Qd") << false << 0 << "en1436-qd" << false << 3 << "1111011";
        QTest::newRow("own limit") << false << 1 << "en1436" << true << 3 << "1001111";
        // Without series only the report is off; the GIS save stays on, as it does without a rule
        // set in the next row.
        QTest::newRow("no series") << false << 1 << "en1436" << false << 0 << "1001001";
        QTest::newRow("no rule set") << false << 1 << "" << false << 3 << "1001001";
    }
    void controlStates() {
        QFETCH(bool, reading);
        QFETCH(int, colourCode);
        QFETCH(QString, rules);
        QFETCH(bool, ownLimit);
        QFETCH(int, series);
        QFETCH(QString, enabled);
        Survey survey;
        survey.records << record(colourCode);
        const std::optional<RuleSet> set = RuleSet::shipped(rules);
        // An empty id ships no rule set, which is passed as a null pointer.
        const ControlStates s =
            EvaluationWindowRules::controlStates(reading, survey, set ? &*set : nullptr, ownLimit, series);
        QString got;
        for (bool on : {s.ruleSet, s.colour, s.surface, s.ownLimit, s.limitValue, s.saveReport, s.saveGis})
            got += on ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, enabled);
    }

    void initialOwnLimit() {
        SurveyEvaluation e;
        // With no series the own limit starts at 100; the series without a limit is passed over
        // and the yellow series' 80 is taken.
        QCOMPARE(EvaluationWindowRules::initialOwnLimit(e), 100.0);
        SeriesEvaluation unjudged;
        SeriesEvaluation yellow;
        yellow.limit = 80;
        e.series << unjudged << yellow;
        QCOMPARE(EvaluationWindowRules::initialOwnLimit(e), 80.0);
    }

    void tableRow_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<Verdict>("verdict");
        // Ten cells: caption, count, mean, minimum, maximum, standard deviation, percent below the
        // limit, class, limit and verdict.
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("English") << int(LNG_ENGLISH) << "en_US" << 10 << Verdict::Pass
                                 << QStringList{"4/14/26 8:12 AM, Arnfeld, Randlinie rechts",
                                                "10",
                                                "316.5",
                                                "289.0",
                                                "1,337.3",
                                                "20.1",
                                                "12.5",
                                                "R5",
                                                "100.0",
                                                "pass"};
        QTest::newRow("German") << int(LNG_GERMAN) << "de_DE" << 10 << Verdict::Fail
                                << QStringList{"14.04.26 08:12, Arnfeld, Randlinie rechts",
                                               "10",
                                               "316,5",
                                               "289,0",
                                               "1.337,3",
                                               "20,1",
                                               "12,5",
                                               "R5",
                                               "100,0",
                                               "nicht bestanden"};
        // With nothing counted the mean, minimum and maximum cells stay empty, while the other
        // statistics still show.
        QTest::newRow("French, nothing counted") << int(LNG_FRENCH) << "fr_FR" << 0 << Verdict::None
                                                 << QStringList{"14/04/2026 08:12, Arnfeld, Randlinie rechts",
                                                                "0",
                                                                "",
                                                                "",
                                                                "",
                                                                "20,1",
                                                                "12,5",
                                                                "R5",
                                                                "100,0",
                                                                "non évalué"};
    }
    void tableRow() {
        QFETCH(int, language);
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(Verdict, verdict);
        QFETCH(QStringList, cells);
        // The mean is shown as it is judged: rounded to one decimal.
        const SeriesRow row = EvaluationWindowRules::tableRow(judged(count, 316.549, 20.06, verdict),
                                                              language, QLocale(locale));
        QStringList got = row.cells;
        // Regional date formats differ between Qt's locale data versions only in their spaces.
        got[0].replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(got, cells);
        QCOMPARE(row.verdict, verdict);
        // The header has one caption for each cell.
        QCOMPARE(EvaluationWindowRules::tableHeader(language).size(), cells.size());
    }

    void twoLineCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("lines");
        QTest::newRow("short") << "Mean"
                               << "Mean";
        QTest::newRow("one long word") << "Standardabweichung"
                                       << "Standardabweichung";
        QTest::newRow("two words") << "Standard deviation"
                                   << "Standard\ndeviation";
        // Of the spaces at positions 5, 9 and 19 in this 23-character caption, 9 lies nearest its
        // middle, so the break goes there.
        QTest::newRow("nearest the middle") << "Unter dem Grenzwert (%)"
                                            << "Unter dem\nGrenzwert (%)";
    }
    void twoLineCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, lines);
        QCOMPARE(EvaluationWindowRules::twoLineCaption(caption), lines);
    }

    void seriesWithoutTime() {
        SeriesEvaluation s = judged(1, 100, std::nullopt, Verdict::Pass);
        s.series.seriesTime = {};
        s.label = QStringLiteral("Arnfeld");
        // Without a time the caption starts with the label instead of a date.
        QCOMPARE(EvaluationWindowRules::seriesCaption(s, QLocale::c()), QString("Arnfeld, Randlinie rechts"));
        s.texts.clear();
        // Without texts the label stands alone.
        QCOMPARE(EvaluationWindowRules::seriesCaption(s, QLocale::c()), QString("Arnfeld"));
        // One reading has no standard deviation: its cell stays empty.
        QCOMPARE(EvaluationWindowRules::tableRow(s, LNG_ENGLISH, QLocale::c()).cells[5], QString());
    }

    // Large images are counted in KiB: 4 GiB announced gives a maximum of 4 << 20, and 3 GiB
    // received a value of 3 << 20.
    void imageProgress_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("small image") << qint64(512) << qint64(2048) << 2048 << 512;
        // More received than announced is capped at the maximum.
        QTest::newRow("more than announced") << qint64(3000) << qint64(2048) << 2048 << 2048;
        QTest::newRow("large image in KiB")
            << qint64(3LL << 30) << qint64(4LL << 30) << (4 << 20) << (3 << 20);
        // When nothing is announced, both maximum and value are 0.
        QTest::newRow("nothing announced") << qint64(100) << qint64(0) << 0 << 0;
    }
    void imageProgress() {
        QFETCH(qint64, received);
        QFETCH(qint64, announced);
        QFETCH(int, maximum);
        QFETCH(int, value);
        const ProgressState p = EvaluationWindowRules::imageProgress(received, announced);
        QCOMPARE(p.maximum, maximum);
        QCOMPARE(p.value, value);
    }

    void progressTexts() {
        QCOMPARE(EvaluationWindowRules::imageProgressText(12345, 20000, LNG_GERMAN,
                                                          QLocale(QStringLiteral("de_DE"))),
                 QString("Datenbank wird gelesen: 12.345 von 20.000 Bytes"));
        // Records are counted from 0 but shown from 1.
        QCOMPARE(EvaluationWindowRules::recordProgressText(0, 43, LNG_ENGLISH, QLocale::c()),
                 QString("Reading record 1 of 43"));
    }

    void defaultReportFileName_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gisName");
        QTest::newRow("English") << "/home/a/Documents"
                                 << "352100417" << int(LNG_ENGLISH)
                                 << "/home/a/Documents/Evaluation-352100417-2026-04-16.pdf"
                                 << "/home/a/Documents/Evaluation-352100417-2026-04-16.gpkg";
        QTest::newRow("Italian") << "/tmp"
                                 << "352100417" << int(LNG_ITALIAN)
                                 << "/tmp/Valutazione-352100417-2026-04-16.pdf"
                                 << "/tmp/Valutazione-352100417-2026-04-16.gpkg";
        // Path separators, dots, spaces and colons are dropped from the serial, so "../x/ 1:2"
        // becomes "x12".
        QTest::newRow("serial with a path in it")
            << "/tmp"
            << "../x/ 1:2" << int(LNG_GERMAN) << "/tmp/Auswertung-x12-2026-04-16.pdf"
            << "/tmp/Auswertung-x12-2026-04-16.gpkg";
        // An empty serial leaves out the serial and its dash; an empty folder gives a bare file
        // name.
        QTest::newRow("no serial, no folder") << ""
                                              << "" << int(LNG_ENGLISH) << "Evaluation-2026-04-16.pdf"
                                              << "Evaluation-2026-04-16.gpkg";
    }
    void defaultReportFileName() {
        QFETCH(QString, folder);
        QFETCH(QString, serial);
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, gisName);
        Survey survey;
        survey.serialNumber = serial;
        QCOMPARE(EvaluationWindowRules::defaultReportFileName(folder, survey, QDate(2026, 4, 16), language),
                 name);
        QCOMPARE(EvaluationWindowRules::defaultGisFileName(folder, survey, QDate(2026, 4, 16), language),
                 gisName);
    }

    void reportFileName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("file");
        QTest::newRow("without extension") << "/tmp/Bericht"
                                           << "/tmp/Bericht.pdf";
        // An existing .pdf extension is kept in any case; a cancelled choice stays empty.
        QTest::newRow("with one") << "/tmp/Bericht.PDF"
                                  << "/tmp/Bericht.PDF";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void reportFileName() {
        QFETCH(QString, chosen);
        QFETCH(QString, file);
        QCOMPARE(EvaluationWindowRules::reportFileName(chosen), file);
    }

    void gisFileName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("file");
        QTest::newRow("without extension") << "/tmp/Strecke"
                                           << "/tmp/Strecke.gpkg";
        QTest::newRow("shapefile") << "/tmp/Strecke.SHP"
                                   << "/tmp/Strecke.SHP";
        // An extension that is no GIS format is kept and .gpkg added after it, while a GIS one
        // such as .SHP is kept in any case.
        QTest::newRow("not a GIS format") << "/tmp/Strecke.pdf"
                                          << "/tmp/Strecke.pdf.gpkg";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void gisFileName() {
        QFETCH(QString, chosen);
        QFETCH(QString, file);
        QCOMPARE(EvaluationWindowRules::gisFileName(chosen), file);
    }

    void gisWrittenText() {
        const QLocale de(QStringLiteral("de_DE"));
        // Each count adds its clause only when it is not zero.
        QCOMPARE(EvaluationWindowRules::gisWrittenText("/tmp/a.gpkg", 0, 0, LNG_ENGLISH, QLocale::c()),
                 QString("GIS file written: /tmp/a.gpkg"));
        QCOMPARE(EvaluationWindowRules::gisWrittenText("/tmp/a.gpx", 1200, 0, LNG_GERMAN, de),
                 QString("GIS-Datei geschrieben: /tmp/a.gpx; 1.200 Datensätze ohne Position ausgelassen"));
        QCOMPARE(EvaluationWindowRules::gisWrittenText("/tmp/a.csv", 0, 3, LNG_ENGLISH, QLocale::c()),
                 QString("GIS file written: /tmp/a.csv; 3 records without a position, without geometry"));
    }

    // Each language names every text, and the window's mnemonics differ from each other.
    void textsAndMnemonics_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << int(LNG_GERMAN);
        QTest::newRow("English") << int(LNG_ENGLISH);
        QTest::newRow("French") << int(LNG_FRENCH);
        QTest::newRow("Italian") << int(LNG_ITALIAN);
    }
    void textsAndMnemonics() {
        QFETCH(int, language);
        // Every language defines the same text numbers as English.
        QCOMPARE(evaluationWindowTexts().numbers(language), evaluationWindowTexts().numbers(LNG_ENGLISH));
        QSet<QChar> keys;
        for (int number :
             {EW_RULE_SET, EW_COLOUR, EW_SURFACE, EW_OWN_LIMIT, EW_SERIES, EW_SAVE_REPORT, EW_SAVE_GIS}) {
            const QString text = evaluationWindowText(number, language);
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            // The mnemonic is the character after the first '&', compared in lower case; a text
            // ending in '&' fails the check above.
            const QChar key = text.at(at + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys.insert(key);
        }
    }
};

QTEST_GUILESS_MAIN(TestEvaluationWindowRules)
#include "tst_evaluationwindowrules.moc"
