/*
 * Checks how an instrument's database image is decoded: single S-record lines stored into an
 * ImageBuffer, the helpers for hex digits, time stamps and angles, and DecodeDatabaseImage turning
 * a tagged byte stream into CachedRecord entries. Each test assembles its image with ImageBuilder
 * (aliased B), whose chained calls append series, measurement, text, calibration and skip-flagged
 * entries in the order written. Series state such as texts and calibration colour carries from one
 * measurement to the next until a new series entry starts, and a format error keeps the records
 * decoded before the damage.
 */
#include <QTest>

#include "DatabaseImage.h"
#include "ImageBuilder.h"

using B = ImageBuilder;

class TestDatabaseImage : public QObject {
    Q_OBJECT

    static DecodedImage decode(const QByteArray& bytes) { return DecodeDatabaseImage(bytes, bytes.size()); }

private slots:
    // Each row names the status ParseSRecordLine must return (0 when accepted), the address the
    // data land at and the bytes stored; an empty stored array means the image must stay
    // untouched.
    void sRecordLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::addColumn<quint32>("address");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("S1 stores") << "S1070000AABBCCDDEA" << 0 << 0u << QByteArray("\xAA\xBB\xCC\xDD");
        // A lower-case record letter gives -1, the same status as an empty line or a status line,
        // while lower-case hex digits in the body are accepted, as the next row shows.
        QTest::newRow("lower-case digits") << "s1070000AABBCCDDEA" << -1 << 0u << QByteArray();
        QTest::newRow("lower-case hex")
            << "S1070010aabbccddda" << 0 << 0x10u << QByteArray("\xAA\xBB\xCC\xDD");
        // Changing a single data digit leaves the checksum wrong, which is reported as -2.
        QTest::newRow("one digit changed") << "S1070000AABBCCDEEA" << -2 << 0u << QByteArray();
        // S2 carries a three-byte address, so the byte lands at 0x12345 and usedSize becomes
        // 0x12346.
        QTest::newRow("S2 at 24-bit address") << "S205012345A1F0" << 0 << 0x12345u << QByteArray("\xA1");
        // The end records S9 and S8 are accepted with status 0 but store nothing.
        QTest::newRow("S9 end") << "S9030000FC" << 0 << 0u << QByteArray();
        QTest::newRow("S8 end") << "S804000000FB" << 0 << 0u << QByteArray();
        QTest::newRow("empty line") << "" << -1 << 0u << QByteArray();
        QTest::newRow("status line") << "*0 ok" << -1 << 0u << QByteArray();
        // S3, S5 and a lone S all give -4, so only the record types accepted in the rows above are
        // taken.
        QTest::newRow("S3 not accepted") << "S30800000000AABBCC" << -4 << 0u << QByteArray();
        QTest::newRow("S5 not accepted") << "S5030001FB" << -4 << 0u << QByteArray();
        QTest::newRow("bare S") << "S" << -4 << 0u << QByteArray();
        // Lines too short to hold their fields give -5 for S2 and -6 for S1.
        QTest::newRow("S2 too short") << "S2060123" << -5 << 0u << QByteArray();
        QTest::newRow("S1 too short") << "S10700" << -6 << 0u << QByteArray();
        // A count of 0xFF asks for far more digits than the line holds, giving -3.
        QTest::newRow("count beyond line") << "S1FF0000AABB" << -3 << 0u << QByteArray();
        QTest::newRow("count without checksum room") << "S1010000FE" << -2 << 0u << QByteArray();
        // A non-hex digit reads as 0, as HexValue shows below, so this line only fails on its
        // checksum.
        QTest::newRow("non-hex digit counts 0") << "S1050000X0AB" << -2 << 0u << QByteArray();
    }
    void sRecordLines() {
        QFETCH(QString, line);
        QFETCH(int, status);
        QFETCH(quint32, address);
        QFETCH(QByteArray, stored);
        ImageBuffer image;
        // No row here is an S0 header, so header must come back unchanged; only S0 writes it, as
        // headerRecordAndGrowth checks.
        QString header = "unchanged";
        QCOMPARE(ParseSRecordLine(line, image, header), status);
        // usedSize is one past the highest stored byte: four bytes at 0x10 give 0x14; every
        // rejected or end line must leave it at 0.
        QCOMPARE(image.usedSize(), stored.isEmpty() ? 0 : qsizetype(address) + stored.size());
        if (!stored.isEmpty()) QCOMPARE(image.bytes().mid(address, stored.size()), stored);
        QCOMPARE(header, QString("unchanged"));
    }

    void headerRecordAndGrowth() {
        ImageBuffer image;
        QString header;
        // An S0 record fills header with its text and stores nothing, so usedSize stays 0.
        QCOMPARE(ParseSRecordLine(QString::fromLatin1(B::line('0', 0, "HRV DB", 2)), image, header), 0);
        QCOMPARE(header, QString("HRV DB"));
        QCOMPARE(image.usedSize(), 0);
        // usedSize counts up to the stored byte while bytes() holds the whole allocated buffer,
        // here 30000 for an index of 25000.
        image.StoreImageByte(25000, 7);
        QCOMPARE(image.usedSize(), 25001);
        QCOMPARE(image.bytes().size(), 30000);  // grows in steps of 10000
        QCOMPARE(HexValue(u"1f"), 31u);
        // Characters that are not hex digits count as 0, so "G1" reads as 0x01.
        QCOMPARE(HexValue(u"G1"), 1u);
    }

    void timeStampsAndAngles() {
        // The two stamp arguments count days and seconds from 2000-01-01 UTC: day 1 plus 3600 s is
        // 2000-01-02 01:00.
        QCOMPARE(instrumentTimeStamp(B::stamp(1, 3600)), QDateTime(QDate(2000, 1, 2), QTime(1, 0), Qt::UTC));
        QCOMPARE(instrumentTimeStamp(B::stamp(9000, 86399)),
                 QDateTime(QDate(2000, 1, 1).addDays(9000), QTime(23, 59, 59), Qt::UTC));
        // Seconds beyond a day carry into the next one.
        QCOMPARE(instrumentTimeStamp(B::stamp(0, 90000)), QDateTime(QDate(2000, 1, 2), QTime(1, 0), Qt::UTC));
        // angleText prints hundredths with two decimals: 229 gives 2.29, and 5 keeps its leading
        // zero as 0.05.
        QCOMPARE(angleText(229), QString("2.29"));
        QCOMPARE(angleText(5), QString("0.05"));
        QCOMPARE(angleText(100), QString("1.00"));
    }

    void emptyImage() {
        // A lone zero byte, an end entry followed by forty fill bytes, and an empty array all give
        // no records; the empty array must not count as a format error.
        QVERIFY(decode(QByteArray(1, '\0')).records.isEmpty());
        QVERIFY(decode(B().end().fill(40).bytes).records.isEmpty());
        QVERIFY(!decode(QByteArray()).formatError);
    }

    void measurementWithoutFields() {
        // Both u16 words around the measurement stamp are zero, so no optional value follows and
        // the record holds the defaults checked below.
        const auto d = decode(
            B().series(B::stamp(10, 0)).tag(B::Measurement).u16(0).u32(B::stamp(10, 60)).u16(0).end().bytes);
        QCOMPARE(d.records.size(), 1);
        const CachedRecord& r = d.records[0];
        QCOMPARE(r.RL, qint16(0));
        QCOMPARE(r.Qd, qint16(0));
        // An absent temperature reads as -128, while absent humidity reads as 0 and the average
        // counter as 1.
        QCOMPARE(r.Temperature, qint16(-128));
        QCOMPARE(r.Humidity, qint16(0));
        QCOMPARE(r.AverageCounter, qint16(1));
        QCOMPARE(r.Color, 0);
        QCOMPARE(r.Angle, QString());
        QCOMPARE(r.GPSB, QString());
        // Record numbers count from 1.
        QCOMPARE(r.RecordNumber, 1);
        // Time comes from the measurement's own stamp (day 10, 60 s), SeriesTime from the
        // enclosing series entry (day 10, 0 s).
        QCOMPARE(r.Time, QDateTime(QDate(2000, 1, 11), QTime(0, 1), Qt::UTC));
        QCOMPARE(r.SeriesTime, QDateTime(QDate(2000, 1, 11), QTime(0, 0), Qt::UTC));
    }

    void measurementWithEveryField() {
        B b;
        // With the field word 0xF07F the decoder reads every optional value written after the
        // stamp, in the order given here.
        b.series(B::stamp(5, 0)).tag(B::MeasurementB).u16(0xF07F).u32(B::stamp(5, 7)).u16(1234).u16(321);
        // The byte 0xF6 is read as signed, giving a temperature of -10; 229 becomes the angle text
        // 2.29.
        b.text("48.1234\xB0N").text("11.5").u8(0xF6).u8(55).u8(9).u8(12).u8(3).u8(229).u16(0).end();
        const auto d = decode(b.bytes);
        QVERIFY(!d.formatError);
        QCOMPARE(d.records.size(), 1);
        const CachedRecord& r = d.records[0];
        QCOMPARE(r.RL, qint16(1234));
        QCOMPARE(r.Qd, qint16(321));
        QCOMPARE(r.GPSB, QString::fromLatin1("48.1234\xB0N"));
        QCOMPARE(r.GPSL, QString("11.5"));
        QCOMPARE(r.Temperature, qint16(-10));
        QCOMPARE(r.Humidity, qint16(55));
        QCOMPARE(r.AverageCounter, qint16(12));
        QCOMPARE(r.Color, 3);
        QCOMPARE(r.Angle, QString("2.29"));
        // A MeasurementB entry marks the record as 15 m data and also sets the image-wide
        // has15mData flag.
        QVERIFY(r.Has15mData);
        QVERIFY(r.Is15m);
        QVERIFY(d.has15mData);
    }

    void seriesTextsAndCalibration() {
        B b;
        // The mask 0x03FF has ten bits set and is followed by ten texts, one per bit in the order
        // listed.
        b.series(B::stamp(1, 0))
            .texts(0x03FF,
                   {"Arnfeld", "Lindenstr. 18, Nord", "ok", "Pelko", "10", "2", "Rand", "Nord", "1", "EN"});
        // The calibration colour applies to the measurements that follow within the same series.
        b.calibrationColour(2).measurement(B::stamp(1, 1), 100, 50);
        // 0x0200 is the highest of the ten bits, so this entry replaces only the last text,
        // Standard, and leaves the others as they were.
        b.texts(0x0200, {"DIN"}).measurement(B::stamp(1, 2), 101, 51);
        // A second series with its own stamp shows that the carried state is cleared and
        // SeriesTime changes.
        b.series(B::stamp(2, 0)).measurement(B::stamp(2, 1), 102, 52).end();
        const auto d = decode(b.bytes);
        QCOMPARE(d.records.size(), 3);
        QCOMPARE(d.records[0].Street, QString("Lindenstr. 18, Nord"));
        QCOMPARE(d.records[0].Standard, QString("EN"));
        QCOMPARE(d.records[0].CalibColor, 2);
        // Only the text whose bit is set changes.
        QCOMPARE(d.records[1].Standard, QString("DIN"));
        QCOMPARE(d.records[1].Location, QString("Arnfeld"));
        QCOMPARE(d.records[1].CalibColor, 2);
        QCOMPARE(d.records[0].SeriesTime, d.records[1].SeriesTime);
        // A new series starts from nothing.
        QCOMPARE(d.records[2].Location, QString());
        QCOMPARE(d.records[2].CalibColor, 0);
        QVERIFY(d.records[2].SeriesTime != d.records[1].SeriesTime);
        // No MeasurementB entry appears, so has15mData stays false.
        QVERIFY(!d.has15mData);
    }

    void skippedEntries_data() {
        QTest::addColumn<QByteArray>("passedOver");
        // Each row is an entry the decoder must step over: with the skip flag it uses a one-, two-
        // or four-byte length or no length at all; an unknown kind such as 5 is stepped over by
        // its length even without the flag.
        QTest::newRow("skip flag, one-byte length 5") << B().tag(B::Measurement, true, 1, 5).fill(5).bytes;
        QTest::newRow("skip flag, no length") << B().tag(B::Series, true).bytes;
        QTest::newRow("skip flag, two-byte length") << B().tag(B::Texts, true, 2, 300).fill(300).bytes;
        QTest::newRow("skip flag, four-byte length") << B().tag(9, true, 4, 70000).fill(70000).bytes;
        QTest::newRow("unknown kind without flag") << B().tag(5, false, 1, 3).fill(3).bytes;
        // Kind 31 without the flag, followed by a flagged entry of length 0, checks that two skips
        // in a row leave the position right.
        QTest::newRow("two in a row") << B().tag(31, false, 1, 1).fill(1).tag(1, true, 1, 0).bytes;
    }
    // The passed-over bytes sit between two measurements; the second one's RL of 2 shows the
    // decoder resumed at the right byte.
    void skippedEntries() {
        QFETCH(QByteArray, passedOver);
        B b;
        b.series(B::stamp(3, 0)).measurement(B::stamp(3, 1), 1, 1);
        b.bytes += passedOver;
        b.measurement(B::stamp(3, 2), 2, 2).end();
        const auto d = decode(b.bytes);
        QVERIFY(!d.formatError);
        QCOMPARE(d.records.size(), 2);
        QCOMPARE(d.records[1].RL, qint16(2));
    }

    void damagedImages_data() {
        QTest::addColumn<QByteArray>("damage");
        // RL must fit a signed 16-bit value, so 0x8000 marks the image as damaged.
        QTest::newRow("RL above 32767") << B().measurement(B::stamp(1, 9), 0x8000, 1).bytes;
        // A stamp with bit 31 set is refused.
        QTest::newRow("time stamp with top bit")
            << B().tag(B::Measurement).u16(0).u32(0x80000000u).u16(0).bytes;
        // The field word 0x0003 announces values that the bytes after the stamp do not hold.
        QTest::newRow("entry past the end") << B().tag(B::Measurement).u16(0x0003).u32(1).bytes;
        // A two-byte length of 500 with only ten bytes behind it runs past the end of the image.
        QTest::newRow("skip past the end") << B().tag(B::Series, true, 2, 500).fill(10).bytes;
        // Six text characters with no end byte before the image ends.
        QTest::newRow("text without end") << B().tag(B::Texts).u16(1).fill(6, 'a').bytes;
    }
    void damagedImages() {
        QFETCH(QByteArray, damage);
        B b;
        b.series(B::stamp(1, 0)).measurement(B::stamp(1, 1), 5, 6);
        b.bytes += damage;
        const auto d = decode(b.bytes);
        QVERIFY(d.formatError);
        QCOMPARE(d.records.size(), 1);  // what came before the damage stays
        QCOMPARE(d.records[0].RL, qint16(5));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseImage)
#include "tst_databaseimage.moc"
