// Rule sets, series, statistics, classes and verdicts of the survey evaluation.

#include <QTemporaryDir>
#include <QTest>

#include "Evaluation.h"
#include "EvaluationTable.h"
#include "Geodesy.h"
#include "Language.h"
#include "SeriesGrouping.h"

namespace {

// Builds one reading with the same value for RL and Qd, so a record serves RL and Qd rule sets
// alike. A colour code of 0 means the instrument gave none. Of the ten series texts only the
// location is filled, so consecutive records with the same location compare equal where series are
// found by their texts.
SurveyRecord reading(double rl, int colourCode = 0, const QString& location = QStringLiteral("A")) {
    SurveyRecord r;
    r.rl = rl;
    r.qd = rl;
    r.colourCode = colourCode;
    r.seriesTexts = {location, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    return r;
}

// Numbers the records by position, so an expected first record is an index into the given list,
// deleted records included.
Survey surveyOf(const QList<SurveyRecord>& records) {
    Survey s;
    s.records = records;
    for (qsizetype i = 0; i < s.records.size(); ++i) s.records[i].number = static_cast<int>(i);
    return s;
}

// A missing shipped set stops the whole run with qFatal instead of failing a single test.
RuleSet shipped(const QString& id) {
    const std::optional<RuleSet> set = RuleSet::shipped(id);
    if (!set) qFatal("shipped rule set %s missing", qPrintable(id));
    return *set;
}

}  // namespace

class TestEvaluationCore : public QObject {
    Q_OBJECT

private slots:
    void shippedSetsName_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("en1436") << "en1436"
                                << "EN 1436 dry RL";
        QTest::newRow("en1436-qd") << "en1436-qd"
                                   << "EN 1436 Qd";
        QTest::newRow("us-minimum") << "us-minimum"
                                    << "US minimum maintained retroreflectivity";
    }
    void shippedSetsName() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        const RuleSet set = shipped(id);
        // Each shipped set carries its id, its name, a non-empty source and the same unit.
        QCOMPARE(set.id, id);
        QCOMPARE(set.name, name);
        QVERIFY(!set.source.isEmpty());
        QCOMPARE(set.unit, QString::fromUtf8("mcd·m⁻²·lx⁻¹"));
    }

    // The class boundaries of every shipped set, with the verdict against the rule's own limit.
    void classBoundaries_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<double>("mean");
        QTest::addColumn<QString>("achieved");
        QTest::addColumn<QString>("verdict");
        // Lower class boundaries are inclusive: white RL on asphalt reaches R2 at exactly 100, and
        // below that it gets R0, meaning no class, and fails. Further white steps are R3 at 150,
        // R4 at 200 and R5 at 300; yellow starts with R1 at 80 and stops at R4. In the Qd set the
        // surface changes the classes: 130 on concrete is Q3 while 129 fails, but 129 on asphalt
        // is Q2 and passes. The US set names classes by speed band and fails below 50.
        QTest::newRow("white 99.9") << "en1436"
                                    << "white"
                                    << "asphalt" << 99.9 << "R0"
                                    << "fail";
        QTest::newRow("white 100") << "en1436"
                                   << "white"
                                   << "asphalt" << 100.0 << "R2"
                                   << "pass";
        QTest::newRow("white 100.1") << "en1436"
                                     << "white"
                                     << "asphalt" << 100.1 << "R2"
                                     << "pass";
        QTest::newRow("white 149.9") << "en1436"
                                     << "white"
                                     << "concrete" << 149.9 << "R2"
                                     << "pass";
        QTest::newRow("white 150") << "en1436"
                                   << "white"
                                   << "asphalt" << 150.0 << "R3"
                                   << "pass";
        QTest::newRow("white 200") << "en1436"
                                   << "white"
                                   << "asphalt" << 200.0 << "R4"
                                   << "pass";
        QTest::newRow("white 300") << "en1436"
                                   << "white"
                                   << "asphalt" << 300.0 << "R5"
                                   << "pass";
        QTest::newRow("yellow 79.9") << "en1436"
                                     << "yellow"
                                     << "asphalt" << 79.9 << "R0"
                                     << "fail";
        QTest::newRow("yellow 80") << "en1436"
                                   << "yellow"
                                   << "asphalt" << 80.0 << "R1"
                                   << "pass";
        QTest::newRow("yellow 300 (no R5)") << "en1436"
                                            << "yellow"
                                            << "asphalt" << 300.0 << "R4"
                                            << "pass";
        QTest::newRow("Qd concrete 129") << "en1436-qd"
                                         << "white"
                                         << "concrete" << 129.0 << "Q0"
                                         << "fail";
        QTest::newRow("Qd concrete 130") << "en1436-qd"
                                         << "white"
                                         << "concrete" << 130.0 << "Q3"
                                         << "pass";
        QTest::newRow("Qd concrete 160") << "en1436-qd"
                                         << "white"
                                         << "concrete" << 160.0 << "Q4"
                                         << "pass";
        QTest::newRow("Qd asphalt 129") << "en1436-qd"
                                        << "white"
                                        << "asphalt" << 129.0 << "Q2"
                                        << "pass";
        QTest::newRow("Qd asphalt 99") << "en1436-qd"
                                       << "white"
                                       << "asphalt" << 99.0 << "Q0"
                                       << "fail";
        QTest::newRow("Qd yellow 80") << "en1436-qd"
                                      << "yellow"
                                      << "concrete" << 80.0 << "Q1"
                                      << "pass";
        QTest::newRow("US 49.9") << "us-minimum"
                                 << "white"
                                 << "asphalt" << 49.9 << "<35mph"
                                 << "fail";
        QTest::newRow("US 50") << "us-minimum"
                               << "yellow"
                               << "asphalt" << 50.0 << "35mph+"
                               << "pass";
        QTest::newRow("US 100") << "us-minimum"
                                << "white"
                                << "asphalt" << 100.0 << "70mph+"
                                << "pass";
        // A mean shown as 100.0 is judged as 100.0.
        QTest::newRow("white 99.96 shown as 100.0") << "en1436"
                                                    << "white"
                                                    << "asphalt" << 99.96 << "R2"
                                                    << "pass";
    }
    void classBoundaries() {
        QFETCH(QString, rules);
        QFETCH(QString, colour);
        QFETCH(QString, surface);
        QFETCH(double, mean);
        QFETCH(QString, achieved);
        QFETCH(QString, verdict);
        EvaluationOptions options;
        // Every name in the rows is a known one, so the optionals are dereferenced unchecked.
        options.colour = *colourFromName(colour);
        options.surface = *surfaceFromName(surface);
        // A single reading makes a single series whose mean is the given value.
        const SurveyEvaluation e = evaluateSurvey(surveyOf({reading(mean)}), shipped(rules), options);
        QCOMPARE(e.series.size(), 1);
        QCOMPARE(e.series[0].achievedClass, achieved);
        QCOMPARE(verdictName(e.series[0].verdict), verdict);
    }

    // --min replaces the rule's limit for the verdict and the share below it; the class stays.
    void verdictWithMinimum_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<double>("belowPct");
        // The readings 140, 240, 250 and 350 have a mean of 245, which is class R4. With a minimum
        // of 150, one reading lies below it, 25 %. At 245 and at 245.1, two do, 50 %, since 250 is
        // not below either. At 400, all four do. The mean passes at 245, because a mean equal to
        // the minimum passes, and fails at 245.1.
        QTest::newRow("below the mean") << 150.0 << "pass" << 25.0;
        QTest::newRow("at the mean") << 245.0 << "pass" << 50.0;
        QTest::newRow("above the mean") << 245.1 << "fail" << 50.0;
        QTest::newRow("above every reading") << 400.0 << "fail" << 100.0;
    }
    void verdictWithMinimum() {
        QFETCH(double, minimum);
        QFETCH(QString, verdict);
        QFETCH(double, belowPct);
        EvaluationOptions options;
        options.minimum = minimum;
        const Survey survey = surveyOf({reading(140), reading(240), reading(250), reading(350)});
        // series.value(0) yields a default series when none was formed, so a grouping failure
        // shows up as wrong values instead of a crash.
        const SeriesEvaluation s = evaluateSurvey(survey, shipped("en1436"), options).series.value(0);
        QCOMPARE(s.stats.mean, 245.0);
        QCOMPARE(s.achievedClass, QStringLiteral("R4"));
        QCOMPARE(*s.limit, minimum);
        QCOMPARE(verdictName(s.verdict), verdict);
        QCOMPARE(*s.stats.belowLimitPct, belowPct);
    }

    // The sample standard deviation divides by n − 1. Eight readings with mean 5 have squared
    // deviations summing to 32, giving sqrt(32 / 7); 100 and 110 give sqrt(50 / 1). A single
    // reading has no deviation at all, which these rows mark as -1.
    void sampleStandardDeviation_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("sd");  // -1: none
        QTest::newRow("eight readings") << QList<double>{2, 4, 4, 4, 5, 5, 7, 9} << std::sqrt(32.0 / 7);
        QTest::newRow("two readings") << QList<double>{100, 110} << std::sqrt(50.0);
        QTest::newRow("equal readings") << QList<double>{300, 300, 300} << 0.0;
        QTest::newRow("one reading") << QList<double>{300} << -1.0;
        // Large values close together: a sum of squares would lose the digits.
        QTest::newRow("large, close") << QList<double>{1e9 + 1, 1e9 + 2, 1e9 + 3} << 1.0;
    }
    void sampleStandardDeviation() {
        QFETCH(QList<double>, values);
        QFETCH(double, sd);
        // No limit is passed, so belowLimitPct must stay empty.
        const Statistics s = Statistics::of(values, std::nullopt);
        QCOMPARE(s.count, values.size());
        if (sd < 0)
            QVERIFY(!s.sd);
        else
            QVERIFY2(std::fabs(*s.sd - sd) < 1e-9, qPrintable(QString::number(*s.sd, 'g', 17)));
        QVERIFY(!s.belowLimitPct);
    }

    // Newer firmware: by series header; older: consecutive records with the same texts.
    void grouping_data() {
        // Where series come from headers, the label is the series time in ISO form.
        QTest::addColumn<QList<SurveyRecord>>("records");
        QTest::addColumn<QStringList>("expected");  // label:first-record:records per series
        const QDateTime t1(QDate(2026, 4, 14), QTime(8, 12));
        const QDateTime t2(QDate(2026, 4, 14), QTime(9, 5));
        // Generation 2 records carry a series time and colour code 1. Generation 1 records carry
        // neither, and vary the seventh series text.
        auto gen2 = [](const QDateTime& series, const QString& location, bool deleted = false) {
            SurveyRecord r = reading(200, 1, location);
            r.seriesTime = series;
            r.deleted = deleted;
            return r;
        };
        auto gen1 = [](const QString& location, const QString& line, bool deleted = false) {
            SurveyRecord r = reading(200, 0, location);
            r.seriesTexts[6] = line;
            r.deleted = deleted;
            return r;
        };
        // Records that share a header time form one series even when their locations differ, so
        // the five records make series of 2 and 3.
        QTest::newRow("generation 2: headers, texts do not matter")
            << QList<SurveyRecord>{gen2(t1, "A"), gen2(t1, "B"), gen2(t2, "B"), gen2(t2, "B"), gen2(t2, "B")}
            << QStringList{"2026-04-14T08:12:00:0:2", "2026-04-14T09:05:00:2:3"};
        // Both records of the first series are deleted, so only the second series remains, still
        // numbered from its place among all records.
        QTest::newRow("generation 2: a deleted series is gone")
            << QList<SurveyRecord>{gen2(t1, "A", true), gen2(t1, "A", true), gen2(t2, "B")}
            << QStringList{"2026-04-14T09:05:00:2:1"};
        QTest::newRow("generation 1: every text counts")
            << QList<SurveyRecord>{gen1("Arnfeld", "Mitte"), gen1("Arnfeld", "Mitte"),
                                   gen1("Arnfeld", "Rand"), gen1("Berg", "Rand")}
            << QStringList{"Arnfeld:0:2", "Arnfeld:2:1", "Berg:3:1"};
        QTest::newRow("generation 1: the same texts again later are another series")
            << QList<SurveyRecord>{gen1("A", "1"), gen1("B", "1"), gen1("A", "1")}
            << QStringList{"A:0:1", "B:1:1", "A:2:1"};
        // The deleted "B" record does not split the run: the two kept "A" records join into one
        // series that starts at record 1.
        QTest::newRow("generation 1: deleted records left out, first record is the first kept")
            << QList<SurveyRecord>{gen1("A", "1", true), gen1("A", "1"), gen1("B", "1", true), gen1("A", "1")}
            << QStringList{"A:1:2"};
        QTest::newRow("empty database") << QList<SurveyRecord>{} << QStringList{};
    }
    void grouping() {
        QFETCH(QList<SurveyRecord>, records);
        QFETCH(QStringList, expected);
        const SurveyEvaluation e = evaluateSurvey(surveyOf(records), shipped("en1436"), {});
        QStringList got;
        for (const SeriesEvaluation& s : e.series)
            got << QStringLiteral("%1:%2:%3").arg(s.label).arg(s.firstRecord).arg(s.stats.count);
        QCOMPARE(got, expected);
    }

    // 15 m values are no RL readings of the series; deleted records are no readings at all.
    void leftOutOfStatistics_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("mean");
        QTest::newRow("RL: 15 m values, values of 0 and deleted records left out") << "en1436" << 2 << 150.0;
        QTest::newRow("Qd: 15 m records count, values of 0 and deleted ones do not")
            << "en1436-qd" << 3 << 200.0;
    }
    void leftOutOfStatistics() {
        QFETCH(QString, rules);
        QFETCH(int, count);
        QFETCH(double, mean);
        // The survey holds 100, a 15 m reading of 300, a deleted 1000, a 0 and a 200. RL counts
        // 100 and 200, mean 150. Qd also counts the 15 m record, giving 100, 300 and 200, mean
        // 200. Four points are drawn: every record except the deleted one.
        SurveyRecord fifteen = reading(300);
        fifteen.is15m = true;
        SurveyRecord deleted = reading(1000);
        deleted.deleted = true;
        // Both generations report a measurement without a value as 0.
        const Survey survey = surveyOf({reading(100), fifteen, deleted, reading(0), reading(200)});
        const SeriesEvaluation s = evaluateSurvey(survey, shipped(rules), {}).series.value(0);
        QCOMPARE(s.stats.count, count);
        QCOMPARE(s.stats.mean, mean);
        QCOMPARE(s.points.size(), 4);  // the deleted record is not drawn either
    }

    void fifteenMetresFromDatabaseRecord_data() {
        QTest::addColumn<float>("rl");
        QTest::addColumn<QString>("rl15m");
        QTest::addColumn<bool>("is15m");
        QTest::addColumn<double>("value");
        // A nonzero RL15m text marks a 15 m record, and its value replaces RL even when RL is 0. A
        // text of "0", or an empty one, leaves an ordinary RL reading.
        QTest::newRow("ordinary") << 245.f << "0" << false << 245.0;
        QTest::newRow("15 m value") << 0.f << "187" << true << 187.0;
        QTest::newRow("older firmware without the field") << 245.f << "" << false << 245.0;
    }
    void fifteenMetresFromDatabaseRecord() {
        QFETCH(float, rl);
        QFETCH(QString, rl15m);
        QFETCH(bool, is15m);
        QFETCH(double, value);
        DatabaseRecord d;
        d.RL = rl;
        d.RL15m = rl15m;
        const SurveyRecord r = SurveyRecord::fromDatabaseRecord(4, d);
        QCOMPARE(r.number, 4);
        QCOMPARE(r.is15m, is15m);
        QCOMPARE(r.rl, value);
    }

    void colourOfSeries_data() {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QString>("userColour");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("fromInstrument");
        // Code 1 reads as white and 2 as yellow, and either overrides the user's colour. Codes 0,
        // 3 and 5 are not colours, so the user's choice stays and colourFromInstrument is false.
        // With mixed codes the colour of most readings wins, here two yellow to one white.
        QTest::newRow("instrument says yellow") << QList<int>{2, 2} << "white"
                                                << "yellow" << true;
        QTest::newRow("instrument says white") << QList<int>{1, 1} << "yellow"
                                               << "white" << true;
        QTest::newRow("no code: the user's choice") << QList<int>{0, 0} << "yellow"
                                                    << "yellow" << false;
        QTest::newRow("unknown codes: the user's choice") << QList<int>{3, 5} << "yellow"
                                                          << "yellow" << false;
        QTest::newRow("most readings decide") << QList<int>{2, 1, 2} << "white"
                                              << "yellow" << true;
    }
    void colourOfSeries() {
        QFETCH(QList<int>, codes);
        QFETCH(QString, userColour);
        QFETCH(QString, colour);
        QFETCH(bool, fromInstrument);
        QList<SurveyRecord> records;
        for (int code : codes) records << reading(100, code);
        EvaluationOptions options;
        options.colour = *colourFromName(userColour);
        const SeriesEvaluation s =
            evaluateSurvey(surveyOf(records), shipped("en1436"), options).series.value(0);
        QCOMPARE(colourName(s.colour), colour);
        QCOMPARE(s.colourFromInstrument, fromInstrument);
    }

    // A marking the rule set knows nothing about gets no class; only a given limit judges it.
    void noRuleForMarking() {
        EvaluationOptions options;
        options.colour = MarkingColour::Yellow;
        // en1436 has no rule for a temporary yellow marking, so there is no rule, no class and no
        // verdict, and the verdict column of the table row is empty.
        options.permanence = Permanence::Temporary;
        SeriesEvaluation s =
            evaluateSurvey(surveyOf({reading(120)}), shipped("en1436"), options).series.value(0);
        QVERIFY(!s.rule);
        QVERIFY(s.achievedClass.isEmpty());
        QCOMPARE(s.verdict, Verdict::None);
        QCOMPARE(evaluationTableRow(s).last(), QString());
        // With a minimum given, 120 is judged against 100 and passes.
        options.minimum = 100;
        s = evaluateSurvey(surveyOf({reading(120)}), shipped("en1436"), options).series.value(0);
        QCOMPARE(s.verdict, Verdict::Pass);
    }

    void positionTexts_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<bool>("has");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        // The texts hold decimal degrees, optionally after a hemisphere letter and a sign; S and W
        // make the value negative, and O is taken as east. An all-zero position, degrees with
        // minutes, a latitude beyond 90 and unreadable text all give no position. One bad
        // coordinate discards the pair.
        QTest::newRow("hemisphere letters, sign, degree") << "N+51.52413°"
                                                          << "O+007.46215°" << true << 51.52413 << 7.46215;
        QTest::newRow("south and west") << "S 33.9}"
                                        << "W 151.2°" << true << -33.9 << -151.2;
        QTest::newRow("plain signed numbers") << "-12.5°"
                                              << "130.25°" << true << -12.5 << 130.25;
        QTest::newRow("no position") << ""
                                     << "" << false << 0.0 << 0.0;
        QTest::newRow("no fix") << "N+00.00000°"
                                << "E+000.00000°" << false << 0.0 << 0.0;
        QTest::newRow("degrees and minutes") << "N 51°31.447'"
                                             << "E 7°27.729'" << false << 0.0 << 0.0;
        QTest::newRow("out of range") << "N 95.0°"
                                      << "E 7.0°" << false << 0.0 << 0.0;
        QTest::newRow("garbage") << "N abc"
                                 << "E 7.0" << false << 0.0 << 0.0;
    }
    void positionTexts() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(bool, has);
        QFETCH(double, lat);
        QFETCH(double, lon);
        DatabaseRecord d;
        d.GPSB = latitude;
        d.GPSL = longitude;
        const SurveyRecord r = SurveyRecord::fromDatabaseRecord(0, d);
        QCOMPARE(r.position.has_value(), has);
        if (has) {
            QCOMPARE(r.position->latitude, lat);
            QCOMPARE(r.position->longitude, lon);
        }
    }

    // Known distances on WGS 84, and the distance going on past a record without a position.
    void geodesicDistances() {
        // One degree of latitude and one degree of longitude at the equator differ in length,
        // about 110574.389 m against 111319.491 m.
        QVERIFY(std::fabs(geodesicDistance({0, 0}, {1, 0}) - 110574.389) < 0.01);
        QVERIFY(std::fabs(geodesicDistance({0, 0}, {0, 1}) - 111319.491) < 0.01);
        // Distances add up along the list. The entry without a position gets none, and the next
        // entry is measured from the last known point, so the third is one degree of longitude and
        // the fourth adds the way back, twice that.
        const QList<std::optional<double>> along =
            distancesAlong({GeoPoint{0, 0}, std::nullopt, GeoPoint{0, 1}, GeoPoint{0, 0}});
        QVERIFY(along[0] && *along[0] == 0);
        QVERIFY(!along[1]);
        QVERIFY(std::fabs(*along[2] - 111319.491) < 0.01);
        QVERIFY(std::fabs(*along[3] - 2 * 111319.491) < 0.02);
    }

    void chartAxis() {
        // b lies 0.001° of latitude north of a, about 111.25 m away.
        SurveyRecord a = reading(100), b = reading(120), c = reading(130);
        a.position = GeoPoint{51.0, 7.0};
        b.position = GeoPoint{51.001, 7.0};
        SeriesEvaluation s = evaluateSurvey(surveyOf({a, b}), shipped("en1436"), {}).series.value(0);
        QVERIFY(s.byDistance());
        QVERIFY(std::fabs(*s.points[1].distance - 111.25) < 0.1);
        // c has no position, so the chart cannot use distance; positionCount still counts the two
        // readings that have one.
        s = evaluateSurvey(surveyOf({a, b, c}), shipped("en1436"), {}).series.value(0);
        QVERIFY(!s.byDistance());  // one reading would be missing from a distance axis
        QCOMPARE(s.positionCount(), 2);
    }

    void tableInCLocale() {
        // As default, the German locale would write decimal commas; the table must still use
        // points.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Locations A and B make two series. A has mean (100.25 + 200.5) / 2 = 150.375, shown as
        // 150.4, a minimum shown as 100.3, and sd 100.25 / √2 ≈ 70.9. B has one reading, so its sd
        // column stays empty. Both means fall in R3 against the limit 100.0.
        const Survey survey = surveyOf({reading(100.25), reading(200.5), reading(150, 0, "B")});
        const SurveyEvaluation e = evaluateSurvey(survey, shipped("en1436"), {});
        QCOMPARE(
            evaluationTable(e),
            QStringLiteral("series\tfirst-record\trecords\trl-mean\trl-min\trl-max\trl-sd\tbelow-limit-pct\t"
                           "class\tlimit\tverdict\n"
                           "A\t0\t2\t150.4\t100.3\t200.5\t70.9\t0.0\tR3\t100.0\tpass\n"
                           "B\t2\t1\t150.0\t150.0\t150.0\t\t0.0\tR3\t100.0\tpass\n"));
        // Restores the C locale, so later tests do not run with German number formats.
        QLocale::setDefault(QLocale::c());
    }

    void ruleFiles_data() {
        QTest::addColumn<QByteArray>("json");
        // The error column gives the expected end of the message, the path to the faulty field
        // after ": ". It is empty when the file loads, and "*" when only the common start of the
        // message is checked.
        QTest::addColumn<QString>("error");  // empty: loads
        // The required class RW2 sets the limit to its minimum of 35, so a reading of 34.9 fails.
        QTest::newRow("wet classes of a user")
            << QByteArray(R"({"name": "Wet", "source": "Contract 12/2026", "rules": [
                 {"colour": "white", "quantity": "RL", "classes": [{"name": "RW2", "minimum": 35}],
                  "requiredClass": "RW2"}]})")
            << QString();
        QTest::newRow("not JSON") << QByteArray("{") << "*";
        QTest::newRow("no source") << QByteArray(R"({"name": "X", "rules": [{"quantity": "RL",
                 "classes": [{"name": "A", "minimum": 1}]}]})")
                                   << "source";
        QTest::newRow("unknown colour") << QByteArray(R"({"name": "X", "source": "S", "rules": [
                 {"colour": "blue", "quantity": "RL", "classes": [{"name": "A", "minimum": 1}]}]})")
                                        << "rules[0].colour";
        QTest::newRow("class without minimum") << QByteArray(R"({"name": "X", "source": "S", "rules": [
                 {"quantity": "Qd", "classes": [{"name": "A", "minimum": 1}, {"name": "B"}]}]})")
                                               << "rules[0].classes[1].minimum";
        QTest::newRow("required class not among the classes")
            << QByteArray(R"({"name": "X", "source": "S", "rules": [
                 {"quantity": "RL", "classes": [{"name": "A", "minimum": 1}], "requiredClass": "Z"}]})")
            << "rules[0].requiredClass";
        QTest::newRow("no rules") << QByteArray(R"({"name": "X", "source": "S", "rules": []})") << "rules";
        QTest::newRow("age beyond reason") << QByteArray(R"({"name": "X", "source": "S", "rules": [
                 {"quantity": "RL", "maxAgeDays": 1e300, "classes": [{"name": "A", "minimum": 1}]}]})")
                                           << "rules[0].maxAgeDays";
    }
    void ruleFiles() {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wet.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        QString message;
        const std::optional<RuleSet> set = loadRuleSet(file, LNG_ENGLISH, &message);
        if (error.isEmpty()) {
            QVERIFY2(set, qPrintable(message));
            // A loaded file takes its file name as its id.
            QCOMPARE(set->id, QStringLiteral("wet.json"));
            QCOMPARE(set->source, QStringLiteral("Contract 12/2026"));
            const SeriesEvaluation s = evaluateSurvey(surveyOf({reading(34.9)}), *set, {}).series.value(0);
            QCOMPARE(*s.limit, 35.0);
            QCOMPARE(s.verdict, Verdict::Fail);
            return;
        }
        QVERIFY(!set);
        QVERIFY2(
            message.startsWith(QStringLiteral("The rule file ") + file + QStringLiteral(" is not valid: ")),
            qPrintable(message));
        if (error != QLatin1String("*")) QVERIFY2(message.endsWith(": " + error), qPrintable(message));
    }

    // A rule with an age window applies only to a marking of a known age inside it, before a rule without
    // one.
    void ageWindow_data() {
        // The windowed rule is listed second, yet it wins whenever it applies. The window 0 to 30
        // includes both ends, so age 30 takes the limit 150, while age 31 falls back to 100, as
        // does an unknown age.
        QTest::addColumn<int>("age");  // -1: not known
        QTest::addColumn<double>("limit");
        QTest::newRow("age not known") << -1 << 100.0;
        QTest::newRow("new marking") << 10 << 150.0;
        QTest::newRow("last day of the window") << 30 << 150.0;
        QTest::newRow("older marking") << 31 << 100.0;
    }
    void ageWindow() {
        QFETCH(int, age);
        QFETCH(double, limit);
        QString error;
        const std::optional<RuleSet> set = RuleSet::fromJson(R"({"name": "Contract", "source": "S", "rules": [
            {"quantity": "RL", "classes": [{"name": "R2", "minimum": 100}]},
            {"quantity": "RL", "minAgeDays": 0, "maxAgeDays": 30, "classes": [{"name": "new", "minimum": 150}]}]})",
                                                             &error);
        QVERIFY2(set, qPrintable(error));
        EvaluationOptions options;
        // Leaving markingAgeDays unset stands for an age that is not known.
        if (age >= 0) options.markingAgeDays = age;
        const SeriesEvaluation s = evaluateSurvey(surveyOf({reading(120)}), *set, options).series.value(0);
        QCOMPARE(*s.limit, limit);
    }

    void unknownRuleSet() {
        QString message;
        // A name that is neither a shipped id nor a readable file fails with a message in the
        // requested language that lists the shipped ids.
        QVERIFY(!loadRuleSet(QStringLiteral("en1437"), LNG_GERMAN, &message));
        QCOMPARE(message, QString::fromUtf8("„en1437“ ist weder ein mitgeliefertes Regelwerk "
                                            "(en1436|en1436-qd|us-minimum) noch eine lesbare Datei."));
        // Shipped ids match regardless of letter case.
        QVERIFY(loadRuleSet(QStringLiteral("EN1436-QD"), LNG_GERMAN, &message));
    }
};

QTEST_GUILESS_MAIN(TestEvaluationCore)
#include "tst_evaluationcore.moc"
