// The sample survey the run script's virtual instrument serves: it loads, and it shows what a newcomer
// should see in the shell and its exports.

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "RecordsFile.h"

class TestSampleSurvey : public QObject {
    Q_OBJECT

private slots:
    void loadsWithPositionsAndColours() {
        QString error;
        const auto database = RecordsFile::read(QStringLiteral(SAMPLE_SURVEY), error);
        QVERIFY2(database, qPrintable(error));
        QVERIFY(database->series.size() >= 3);

        // Positions as the instrument writes them: hemisphere letter, sign, degrees.
        static const QRegularExpression latitude(QStringLiteral("^[NS][+-]\\d{2}\\.\\d+$"));
        static const QRegularExpression longitude(QStringLiteral("^[OEW][+-]\\d{3}\\.\\d+$"));
        QSet<QByteArray> streets;
        QSet<int> colours;
        for (const MeasurementDatabase::Series& series : database->series) {
            QVERIFY(series.texts[1].has_value());
            streets.insert(*series.texts[1]);
            QVERIFY(!series.measurements.isEmpty());
            for (const MeasurementDatabase::Measurement& m : series.measurements) {
                QVERIFY(m.latitude && latitude.match(QString::fromLatin1(*m.latitude)).hasMatch());
                QVERIFY(m.longitude && longitude.match(QString::fromLatin1(*m.longitude)).hasMatch());
                // Retroreflection of road markings in use, in mcd/m²/lx.
                QVERIFY(m.rl && *m.rl >= 80 && *m.rl <= 500);
                QVERIFY(m.qd && *m.qd >= 80 && *m.qd <= 250);
                QVERIFY(m.color);
                colours.insert(*m.color);
            }
        }
        QVERIFY(streets.size() >= 3);
        QCOMPARE(colours, (QSet<int>{1, 2}));  // white and yellow
    }
};

QTEST_GUILESS_MAIN(TestSampleSurvey)
#include "tst_samplesurvey.moc"
