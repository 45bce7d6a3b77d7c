// The image checksum: check values of CRC-16/CCITT-FALSE, the table, and ranges.

#include <QTest>

#include "CCRC.h"
#include "FirmwareFixture.h"

class TestCrc : public QObject {
    Q_OBJECT

private slots:
    void checkValues_data();
    void checkValues();
    void tableEntries_data();
    void tableEntries();
    void rangeWithinArray_data();
    void rangeWithinArray();
};

// Each row pairs bytes with the CRC that CalcCRC must return over the whole array. The check
// string, empty and erased rows carry fixed constants. The single zero byte and the 4 KiB pattern
// take their expected value from FirmwareFixture::crc, so those rows only show that the two
// implementations agree.
void TestCrc::checkValues_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");

    QTest::newRow("check string") << QByteArray("123456789") << 0x29B1;
    // With no byte folded in, the result stays at the initial register value 0xFFFF.
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
    QTest::newRow("sixteen erased bytes") << QByteArray(16, '\xFF') << 0x6A4B;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << int(FirmwareFixture::crc(QByteArray(1, '\0')));
    QByteArray pattern;
    // Byte i is the low byte of i*31 + i/256; for example, i = 257 gives 7968 = 0x1F20, so 0x20.
    // The i/256 term shifts each 256-byte block, so the pattern does not repeat every 256 bytes.
    for (int i = 0; i < 4096; ++i) pattern.append(static_cast<char>(i * 31 + i / 256));
    QTest::newRow("4 KiB pattern") << pattern << int(FirmwareFixture::crc(pattern));
}

void TestCrc::checkValues() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(CCRC().CalcCRC(0, qint32(bytes.size()), bytes), crc);
}

void TestCrc::tableEntries_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("entry");

    QTest::newRow("0") << 0 << 0;
    // Entry 1 equals the polynomial 0x1021 itself, as in an MSB-first lookup table.
    QTest::newRow("1") << 1 << 0x1021;
    QTest::newRow("128") << 128 << 0x9188;
    QTest::newRow("255") << 255 << 0x1EF0;
}

void TestCrc::tableEntries() {
    QFETCH(int, index);
    QFETCH(int, entry);
    QCOMPARE(CCRC().tableEntry(index), entry);
}

// The expected CRC is computed over expectedOver, so each row checks which slice of text CalcCRC
// actually reads. A count of zero or less reads nothing. Start -3 with count 5 covers [-3, 2),
// which is cut to [0, 2) and gives "xx".
void TestCrc::rangeWithinArray_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expectedOver");  // the bytes whose checksum must come out

    const QByteArray text("xx123456789yy");
    QTest::newRow("middle of the array") << 2 << 9 << QByteArray("123456789");
    QTest::newRow("zero count") << 2 << 0 << QByteArray();
    QTest::newRow("negative count") << 2 << -5 << QByteArray();
    // Beyond the end nothing is read: the range is cut to the array.
    QTest::newRow("count past the end") << 11 << 100 << QByteArray("yy");
    // A start of 50 lies past the 13-byte array, so nothing is read and the result is that of the
    // empty input.
    QTest::newRow("start past the end") << 50 << 3 << QByteArray();
    QTest::newRow("negative start") << -3 << 5 << QByteArray("xx");
}

void TestCrc::rangeWithinArray() {
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QByteArray, expectedOver);
    const QByteArray text("xx123456789yy");
    QCOMPARE(CCRC().CalcCRC(start, count, text), int(FirmwareFixture::crc(expectedOver)));
}

QTEST_GUILESS_MAIN(TestCrc)
#include "tst_crc.moc"
