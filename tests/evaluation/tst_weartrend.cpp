/*
 * Tests wearTrend, which takes dated surveys of a mean value and a limit and returns a trend with
 * a slope per year, a value at the first survey and the day the limit is reached. Each case builds
 * its surveys from exact formulas, so the fitted numbers can be checked against plain arithmetic.
 * A third argument, the application day, adds a second fit against the logarithm of the age in
 * days. Too few surveys, or surveys all on one day, must give no trend at all.
 */
#include <QTest>
#include <cmath>

#include "WearTrend.h"

class WearTrendTest : public QObject {
    Q_OBJECT

private slots:
    // A mean that falls by 50 a year from 300 meets a limit of 100 four years after the first survey.
    void straightLineMeetsTheLimit() {
        const QDate first(2020, 1, 1);
        QList<WearSurvey> surveys;
        for (int year = 0; year < 3; ++year)
            surveys << WearSurvey{first.addDays(qRound(year * 365.25)), 300.0 - 50.0 * year};
        // Swapping the first and last surveys checks that the result lists them by date rather
        // than in the order given.
        std::swap(surveys[0], surveys[2]);  // any order
        const auto t = wearTrend(surveys, 100.0);
        QVERIFY(t);
        QCOMPARE(t->surveys.first().date, first);
        QVERIFY(std::abs(t->perYear + 50) < 0.1);
        QVERIFY(std::abs(t->atFirst - 300) < 0.1);
        QVERIFY(t->limitReached);
        // qRound(4 * 365.25) is 1461 days, and 300 - 50 * 4 = 100; the one-day tolerance absorbs
        // the rounding of the survey dates.
        QVERIFY(std::abs(t->limitReached->daysTo(first.addDays(qRound(4 * 365.25)))) <= 1);
        QVERIFY(!t->perLogDay);
    }

    void ageLineFromTheApplicationDay() {
        // RL = 400 - 40 ln(age): the limit of 100 at ln(age) = 7.5.
        const QDate applied(2018, 6, 1);
        QList<WearSurvey> surveys;
        for (const int age : {200, 600, 1500})
            surveys << WearSurvey{applied.addDays(age), 400 - 40 * std::log(double(age))};
        const auto t = wearTrend(surveys, 100.0, applied);
        QVERIFY(t && t->perLogDay && t->limitReachedByAge);
        QVERIFY(std::abs(*t->perLogDay + 40) < 1e-6);
        QVERIFY(std::abs(applied.daysTo(*t->limitReachedByAge) - std::exp(7.5)) <= 1);
    }

    void noTrend_data() {
        QTest::addColumn<QList<WearSurvey>>("surveys");
        const QDate d(2021, 3, 1);
        QTest::newRow("two surveys") << QList<WearSurvey>{{d, 200}, {d.addYears(1), 180}};
        QTest::newRow("one day") << QList<WearSurvey>{{d, 200}, {d, 180}, {d, 190}};
    }
    void noTrend() {
        QFETCH(QList<WearSurvey>, surveys);
        QVERIFY(!wearTrend(surveys, 100.0));
    }

    // A mean that rises (a marking renewed between surveys) predicts no day.
    void risingMeanPredictsNothing() {
        const QDate d(2021, 3, 1);
        const auto t = wearTrend({{d, 150}, {d.addYears(1), 200}, {d.addYears(2), 250}}, 100.0);
        QVERIFY(t);
        QVERIFY(!t->limitReached);
    }
};

QTEST_GUILESS_MAIN(WearTrendTest)
#include "tst_weartrend.moc"
