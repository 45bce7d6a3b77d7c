// The generated database's positions read like a real instrument's and come out of the waypoint writers
// as the same coordinates, after the trip through the database image and the driver's decoder.

#include <QRegularExpression>
#include <QTest>

#include "DatabaseGenerator.h"
#include "DatabaseImage.h"
#include "DatabaseImageWriter.h"
#include "WaypointFile.h"

class TestGeneratedPositions : public QObject {
    Q_OBJECT

private slots:
    void positionsAsAnInstrumentWritesThem_data() {
        QTest::addColumn<int>("measurements");
        QTest::newRow("one series") << 10;
        QTest::newRow("many") << 700;
    }
    void positionsAsAnInstrumentWritesThem() {
        QFETCH(int, measurements);
        // The notation of the sample survey: hemisphere letter, sign, degrees in two and three digits.
        static const QRegularExpression latitude(QStringLiteral("^[NS][+-]\\d{2}\\.\\d+$"));
        static const QRegularExpression longitude(QStringLiteral("^[OEW][+-]\\d{3}\\.\\d+$"));
        const QByteArray image = DatabaseImageWriter::image(DatabaseGenerator::generate(measurements));
        const DecodedImage decoded = DecodeDatabaseImage(image, image.size());
        QVERIFY(!decoded.formatError);
        QCOMPARE(decoded.records.size(), measurements);

        int positions = 0;
        for (int i = 0; i < decoded.records.size(); ++i) {
            const CachedRecord& c = decoded.records[i];
            if (c.GPSB.isEmpty()) continue;
            ++positions;
            QVERIFY2(latitude.match(c.GPSB).hasMatch(), qPrintable(c.GPSB));
            QVERIFY2(longitude.match(c.GPSL).hasMatch(), qPrintable(c.GPSL));

            // As the driver hands them on: followed by a degree sign.
            DatabaseRecord r;
            r.DateTime = c.Time;
            r.RL = c.RL;
            r.Qd = c.Qd;
            r.GPSB = c.GPSB + QChar(0xB0);
            r.GPSL = c.GPSL + QChar(0xB0);
            const QString north = c.GPSB.mid(2), east = c.GPSL.mid(2);  // "52.7919", "008.4729"

            const QString pcx5 =
                waypointLine(WaypointFormat::Pcx5, i + 1, r, QStringLiteral("1"), QLocale::c());
            QCOMPARE(pcx5.size(), 120);
            QCOMPARE(pcx5.mid(10, 11), ('N' + north).leftJustified(11, '0'));
            QCOMPARE(pcx5.mid(22, 12), ('E' + east).leftJustified(12, '0'));

            const QStringList fields =
                waypointLine(WaypointFormat::CommaDelimited, i + 1, r, QStringLiteral("1"), QLocale::c())
                    .split(',');
            QCOMPARE(fields.size(), 11);
            QCOMPARE(fields[3], north);
            QCOMPARE(fields[4], east);
        }
        QVERIFY(positions >= measurements / 2);
    }
};

QTEST_GUILESS_MAIN(TestGeneratedPositions)
#include "tst_generatedpositions.moc"
