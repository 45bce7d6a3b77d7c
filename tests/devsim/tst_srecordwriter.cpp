/*
 * Checks the S-record encoder in two ways: single records against fixed lines, and whole images
 * split into records that are then decoded again. The table-driven slots give
 * SRecordWriter::record a type, an address and a payload. imageLines calls SRecordWriter::lines
 * and expects a header first and an end record last. It uses checkedBytes to verify each data
 * line's count and checksum before putting the payload back together by address.
 */
#include <QTest>

#include "SRecordWriter.h"

namespace {

// The bytes from the count to the checksum, checked by the S-record rule: their sum's low byte is 0xFF.
QByteArray checkedBytes(const QByteArray& line) {
    // mid(2) drops the 'S' and the type digit, and fromHex turns the remaining pairs into the
    // count, address, data and checksum bytes.
    const QByteArray bytes = QByteArray::fromHex(line.mid(2));
    quint8 sum = 0;
    for (char b : bytes) sum += quint8(b);
    // The quint8 sum wraps modulo 256, so for 'S804000000FB' it is 0x04 + 0xFB = 0xFF. The count
    // must equal the number of bytes after it, here 4 of 5. Any failure returns an empty array,
    // which the caller treats as a bad line.
    if (sum != 0xFF || bytes.isEmpty() || quint8(bytes.at(0)) != bytes.size() - 1) return {};
    return bytes;
}

}  // namespace

class TestSRecordWriter : public QObject {
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void imageLines_data();
    void imageLines();
};

void TestSRecordWriter::records_data() {
    QTest::addColumn<char>("type");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("S0 header") << '0' << 0u << QByteArray("HRV DB") << QByteArray("S009000048525620444260");
    QTest::newRow("S1, upper-case digits")
        << '1' << 0u << QByteArray::fromHex("285F245F2212226A000424290008237C")
        << QByteArray("S1130000285F245F2212226A000424290008237C2A");
    // In 'S207000020010203D2' the count 07 covers three address bytes, three data bytes and the
    // checksum. 0x07 + 0x20 + 0x01 + 0x02 + 0x03 = 0x2D, and D2 brings that to 0xFF.
    QTest::newRow("S2, 3-byte address")
        << '2' << 0x20u << QByteArray::fromHex("010203") << QByteArray("S207000020010203D2");
    QTest::newRow("S2, high address")
        << '2' << 0x12345Fu << QByteArray::fromHex("FF") << QByteArray("S20512345FFF56");
    QTest::newRow("S8 end") << '8' << 0u << QByteArray() << QByteArray("S804000000FB");
}

void TestSRecordWriter::records() {
    QFETCH(char, type);
    QFETCH(quint32, address);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    QCOMPARE(SRecordWriter::record(type, address, data), expected);
}

void TestSRecordWriter::imageLines_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("dataLines");

    // Each line count is the size divided by the bytes per line, rounded up. These rows hold only
    // when that is 32: 1000 bytes gives 31 full lines and one line of 8.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("one full line") << 32 << 1;
    QTest::newRow("one over") << 33 << 2;
    QTest::newRow("several") << 1000 << 32;
}

void TestSRecordWriter::imageLines() {
    QFETCH(int, size);
    QFETCH(int, dataLines);

    QByteArray image;
    // A changing pattern, so data written at the wrong address or in the wrong order fails the
    // final comparison.
    for (int i = 0; i < size; ++i) image.append(char(i * 7 + 3));
    const QByteArrayList lines = SRecordWriter::lines(image, "HRV DB");

    // There are two more lines than data lines, the header before and the end record after, even
    // for an empty image.
    QCOMPARE(lines.size(), dataLines + 2);
    QCOMPARE(lines.first(), QByteArray("S009000048525620444260"));
    QCOMPARE(lines.last(), QByteArray("S804000000FB"));

    QByteArray rebuilt;
    for (int i = 1; i <= dataLines; ++i) {
        const QByteArray& line = lines.at(i);
        // Data lines must be S2 and upper case; the line is compared with its own upper-case copy.
        QVERIFY2(line.startsWith("S2") && line == line.toUpper(), line.constData());
        const QByteArray bytes = checkedBytes(line);
        QVERIFY2(!bytes.isEmpty(), line.constData());
        // The three address bytes, read big-endian. Each line must start where the previous line's
        // data ended.
        const int address = (quint8(bytes[1]) << 16) | (quint8(bytes[2]) << 8) | quint8(bytes[3]);
        QCOMPARE(address, rebuilt.size());
        // Skips the count and the three address bytes at the front and the checksum at the end.
        const QByteArray data = bytes.mid(4, bytes.size() - 5);
        // Only the last data line may be shorter than bytesPerLine.
        QVERIFY(data.size() == SRecordWriter::bytesPerLine || i == dataLines);
        rebuilt += data;
    }
    QCOMPARE(rebuilt, image);
}

QTEST_GUILESS_MAIN(TestSRecordWriter)
#include "tst_srecordwriter.moc"
