/*
 * Tests the database image writer at three levels: single entries compared byte for byte with
 * hand-built hex, time stamps against known values, and whole images walked entry by entry. The
 * walk decodes each tag byte into a skip flag, a five-bit kind and a length-field size, then reads
 * the fields a mask selects. It reports entries that disagree with their length field, bytes after
 * the end entry, and numbers a reader would refuse. Whole-image tests check entry order, dropped
 * deleted measurements and the optional format error. They also check that generated databases of
 * several sizes give well-formed images holding every measurement.
 */
#include <QTest>

#include "DatabaseGenerator.h"
#include "DatabaseImageWriter.h"

namespace {

using Series = MeasurementDatabase::Series;
using Measurement = MeasurementDatabase::Measurement;
using Calibration = MeasurementDatabase::Calibration;
using SkipEntry = MeasurementDatabase::SkipEntry;

// 2000-01-02 01:00:00: day 1, second 3600, stamp 00 02 0E 10.
const QDateTime dayOneAtOne(QDate(2000, 1, 2), QTime(1, 0), Qt::UTC);

// Builds a series stamped at dayOneAtOne; each pair puts a text under its bit number, the same bit
// the texts entry's mask sets for it.
Series series(int number, std::initializer_list<std::pair<int, QByteArray>> texts = {}) {
    Series s;
    s.time = dayOneAtOne;
    s.number = number;
    for (const auto& [bit, text] : texts) s.texts[bit] = text;
    return s;
}

Measurement measurement() {
    Measurement m;
    m.time = dayOneAtOne;
    return m;
}

// Reads an image field by field, the way a host does, and checks every entry against its length field and
// against the limits a reader enforces on numbers.
struct Walk {
    // Entry names in the order read: header, texts, measurement, calibration, skip, unknown or
    // end.
    QStringList entries;
    // Count of 2-byte values above 32767 and 4-byte values at or above 0x80000000, the ones a
    // reader refuses.
    int damagedValues = 0;
    // First structural problem found; stays empty only when the image reads through to an end
    // entry at its last byte.
    QString error;
};

Walk walk(const QByteArray& image) {
    Walk w;
    qsizetype pos = 0;
    // Reads a big-endian unsigned value of the given byte count; past the image it records the
    // first error and yields 0, which ends the loops that test the error.
    const auto take = [&](int bytes) -> quint32 {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            if (pos >= image.size()) {
                if (w.error.isEmpty()) w.error = QStringLiteral("entry runs past the image");
                return 0;
            }
            value = (value << 8) | quint8(image.at(pos++));
        }
        return value;
    };
    const auto number = [&](int bytes) {
        const quint32 value = take(bytes);
        if ((bytes == 2 && value > 32767) || (bytes == 4 && value >= 0x80000000u)) ++w.damagedValues;
    };
    // Consumes a zero-terminated text, stopping early if the image runs out.
    const auto text = [&] {
        while (take(1) != 0 && w.error.isEmpty()) {
        }
    };

    // An image with no end entry leaves this loop through the error take sets when the next tag
    // byte is missing.
    while (w.error.isEmpty()) {
        const quint32 tag = take(1);
        if (!w.error.isEmpty()) break;
        // Tag layout: bit 7 is the skip flag, bits 2 to 6 the kind, bits 0 and 1 choose a length
        // field of 0, 1, 2 or 4 bytes; 0xFD, for example, is skip, kind 31, 1-byte length.
        const int kind = int(tag >> 2) & 0x1F;
        static constexpr int lengthFieldBytes[] = {0, 1, 2, 4};
        const int lengthBytes = lengthFieldBytes[tag & 3];
        const qsizetype length = qsizetype(take(lengthBytes));
        const qsizetype contentStart = pos;
        // Kinds 0, 2, 3, 4, 6 and 7 are read field by field; any other kind, and any entry with
        // the skip flag, is passed over by its length alone.
        const bool skipped = (tag & 0x80) || !QList<int>{0, 2, 3, 4, 6, 7}.contains(kind);
        if (skipped) {
            w.entries << ((tag & 0x80) ? QStringLiteral("skip") : QStringLiteral("unknown"));
            pos += length;
            if (pos > image.size()) w.error = QStringLiteral("skipped entry runs past the image");
            continue;
        }
        // Tag 0x00 gives kind 0 with no length field, and it must be the image's last byte.
        if (kind == 0) {
            w.entries << QStringLiteral("end");
            if (pos != image.size()) w.error = QStringLiteral("bytes after the end entry");
            break;
        }
        // Every readable kind except the header starts with a 2-byte mask choosing which optional
        // fields follow.
        const quint32 mask = kind == 2 ? 0 : take(2);
        const auto bit = [mask](int b) { return (mask >> b) & 1; };
        switch (kind) {
            case 2:
                w.entries << QStringLiteral("header");
                number(4);
                number(2);
                break;
            case 3:
                w.entries << QStringLiteral("texts");
                // Texts are read for bits 0 to 9 only; higher mask bits add no bytes.
                for (int b = 0; b < 10; ++b)
                    if (bit(b)) text();
                break;
            case 4:
            case 6:
                w.entries << QStringLiteral("measurement");
                number(4);
                if (bit(0)) number(2);
                if (bit(1)) number(2);
                // Bit 2 brings two texts together, so a latitude alone is followed by an empty
                // longitude.
                if (bit(2)) {
                    text();
                    text();
                }
                // Mask bits not listed here are read as carrying no bytes, so bits 13 and 14, set
                // in the kind-6 case below, add nothing.
                for (int b : {3, 4, 5, 6, 12, 15})
                    if (bit(b)) take(1);
                break;
            case 7:
                w.entries << QStringLiteral("calibration");
                // A calibration holds two 4-byte values before its optional fields; the writer
                // cases below put the same stamp in both.
                number(4);
                number(4);
                if (bit(0)) number(2);
                if (bit(1)) number(2);
                if (bit(2)) number(4);
                if (bit(3)) number(4);
                if (bit(4)) take(1);
                if (bit(5)) take(1);
                if (bit(6)) text();
                for (int b : {7, 8, 12, 15})
                    if (bit(b)) take(1);
                break;
        }
        // Every read entry closes with two bytes that the walk skips unchecked but counts toward
        // the length.
        take(2);
        // Content length counts from just after the length field, mask and closing bytes included;
        // the header case below is 4 + 2 + 2 = 8.
        if (w.error.isEmpty() && pos - contentStart != length)
            w.error = QStringLiteral("entry %1 reads %2 bytes, its length field says %3")
                          .arg(w.entries.size() - 1)
                          .arg(pos - contentStart)
                          .arg(length);
    }
    return w;
}

}  // namespace

// Lets MeasurementDatabase serve as a QTest data column in imageLayout_data.
Q_DECLARE_METATYPE(MeasurementDatabase)

class TestDatabaseImageWriter : public QObject {
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void timeStamps_data();
    void timeStamps();
    void imageLayout_data();
    void imageLayout();
    void generatedImagesReadCleanly_data();
    void generatedImagesReadCleanly();
};

void TestDatabaseImageWriter::entries_data() {
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("expected");

    using W = DatabaseImageWriter;
    // Tag 09 is kind 2 with a 1-byte length; the number 7 follows the stamp as 0007.
    QTest::newRow("series header") << W::seriesHeader(series(7))
                                   << QByteArray::fromHex("09 08 00020E10 0007 0000");

    // Mask 0201 sets bits 0 and 9; length 0x0B is 2 mask bytes + 4 + 3 text bytes with terminators
    // + 2 closing bytes.
    QTest::newRow("texts of bits 0 and 9") << W::seriesTexts(series(1, {{0, "Ort"}, {9, "EN"}}))
                                           << QByteArray::fromHex("0D 0B 0201 4F727400 454E00 0000");
    // The comma and the Latin-1 byte 0xB0 are written as they stand, with no quoting.
    QTest::newRow("Latin-1 text with a comma, only Street")
        << W::seriesTexts(series(1, {{1, "a, b\xB0"}}))
        << QByteArray::fromHex("0D 0A 0002 612C2062B000 0000");
    // An empty text is a lone terminator, giving length 2 + 1 + 2 = 5.
    QTest::newRow("empty text still sets its bit")
        << W::seriesTexts(series(1, {{9, ""}})) << QByteArray::fromHex("0D 05 0200 00 0000");
    // A series without texts yields no entry at all, not an empty one.
    QTest::newRow("no texts, no entry") << W::seriesTexts(series(1)) << QByteArray();

    QTest::newRow("measurement with nothing but its time")
        << W::measurement(measurement()) << QByteArray::fromHex("11 08 0000 00020E10 0000");
    Measurement full = measurement();
    full.rl = 245;
    full.qd = 137.25;
    full.latitude = "51.5";
    full.longitude = "7.25";
    full.temperature = -5;
    full.humidity = 60;
    full.extra = 9;
    full.average = 12;
    full.color = 2;
    full.angle = 229;
    full.has15m = true;
    full.is15m = true;
    full.kind = 6;
    // Mask F07F sets bits 0 to 6 and 12 to 15. Qd 137.25 is written as 0x0089 (137), temperature
    // -5 as the byte FB, and the six single bytes follow in bit order 3, 4, 5, 6, 12, 15, ending
    // with angle 229 = E5.
    QTest::newRow("kind-6 measurement with every field")
        << W::measurement(full)
        << QByteArray::fromHex("19 1C F07F 00020E10 00F5 0089 35312E3500 372E323500 FB 3C 09 0C 02 E5 0000");
    Measurement sparse = measurement();
    sparse.rl = 300;
    sparse.angle = 5;
    // Mask 8001: RL under bit 0, as 012C = 300, and the angle under bit 15.
    QTest::newRow("RL and angle only")
        << W::measurement(sparse) << QByteArray::fromHex("11 0B 8001 00020E10 012C 05 0000");
    Measurement latitudeOnly = measurement();
    latitudeOnly.latitude = "51";
    QTest::newRow("latitude alone brings an empty longitude")
        << W::measurement(latitudeOnly) << QByteArray::fromHex("11 0C 0004 00020E10 353100 00 0000");
    Measurement outOfRange = measurement();
    outOfRange.rl = 40000;
    // An RL of 40000 is written as 7FFF, the largest value the walk accepts in two bytes.
    QTest::newRow("RL held to the 2-byte limit")
        << W::measurement(outOfRange) << QByteArray::fromHex("11 0A 0001 00020E10 7FFF 0000");

    // Tag 1D is kind 7. Mask 9041 sets bits 0 (reference 1500 = 05DC), 6 (text N1), 12 (colour 3)
    // and 15 (angle E5), so the length is 2 + 8 + 2 + 3 + 1 + 1 + 2 = 19 = 0x13.
    QTest::newRow("calibration with reference, text, colour and angle")
        << W::calibration({dayOneAtOne, 1500, "N1", 3, 229})
        << QByteArray::fromHex("1D 13 9041 00020E10 00020E10 05DC 4E3100 03 E5 0000");
    QTest::newRow("calibration colour only") << W::calibration({dayOneAtOne, {}, {}, 1, {}})
                                             << QByteArray::fromHex("1D 0D 1000 00020E10 00020E10 01 0000");

    // Skip entries carry zero bytes of the stated length; tags FD, FE and FF differ only in the
    // length-field selector.
    QTest::newRow("skip, 1-byte length")
        << W::skipEntry({31, true, 1, 5}) << QByteArray::fromHex("FD 05 0000000000");
    QTest::newRow("skip, 2-byte length")
        << W::skipEntry({31, true, 2, 300}) << QByteArray::fromHex("FE 012C") + QByteArray(300, '\0');
    QTest::newRow("skip, 4-byte length")
        << W::skipEntry({31, true, 4, 12}) << QByteArray::fromHex("FF 0000000C") + QByteArray(12, '\0');
    // Selector 0 means no length field and no content, so the entry is the tag alone.
    QTest::newRow("skip without length field") << W::skipEntry({31, true, 0, 0}) << QByteArray::fromHex("FC");
    // Kind 12 without the skip flag gives tag 0x31; the walk passes it over as an unknown kind.
    QTest::newRow("unknown kind without skip flag")
        << W::skipEntry({12, false, 1, 3}) << QByteArray::fromHex("31 03 000000");
    // A length of 300 does not fit a 1-byte field, so the writer uses 2 bytes: tag A6 is skip,
    // kind 9, selector 2.
    QTest::newRow("length field too small grows")
        << W::skipEntry({9, true, 1, 300}) << QByteArray::fromHex("A6 012C") + QByteArray(300, '\0');

    QTest::newRow("end") << W::endEntry() << QByteArray::fromHex("00");
}

void TestDatabaseImageWriter::entries() {
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, expected);
    // Comparing spaced hex makes a failure show which byte differs.
    QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
}

void TestDatabaseImageWriter::timeStamps_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<quint32>("stamp");

    // A stamp is the days since 2000-01-01 times 131072, plus the second of the day in the low 17
    // bits. For example, 86399 = 0x1517F fills day 0, and day 3348 at 25200 s gives 0x1A280000 +
    // 0x6270.
    QTest::newRow("epoch") << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC) << 0u;
    QTest::newRow("day 1, 3600 s") << dayOneAtOne << 0x00020E10u;
    QTest::newRow("last second of day 0")
        << QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59), Qt::UTC) << 0x1517Fu;
    QTest::newRow("day 3348, 25200 s") << QDateTime(QDate(2009, 3, 2), QTime(7, 0), Qt::UTC) << 0x1A286270u;
}

void TestDatabaseImageWriter::timeStamps() {
    QFETCH(QDateTime, time);
    QFETCH(quint32, stamp);
    QCOMPARE(DatabaseImageWriter::timeStamp(time), stamp);
}

void TestDatabaseImageWriter::imageLayout_data() {
    QTest::addColumn<MeasurementDatabase>("database");
    QTest::addColumn<bool>("formatError");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("damagedValues");

    // An empty database is the end entry alone; with the format error, a header and one
    // measurement holding one refused value come first.
    QTest::newRow("empty") << MeasurementDatabase{} << false << QStringList{"end"} << 0;
    QTest::newRow("empty with format error")
        << MeasurementDatabase{} << true << QStringList{"header", "measurement", "end"} << 1;

    Series complete = series(1, {{0, "Ort"}});
    complete.calibration = Calibration{dayOneAtOne, {}, {}, 2, {}};
    complete.skipEntries = {{31, true, 2, 300}, {12, false, 1, 3}};
    Measurement gone = measurement();
    gone.deleted = true;
    complete.measurements = {measurement(), gone, measurement()};
    Series bare = series(2);
    bare.measurements = {measurement()};

    MeasurementDatabase two;
    two.series = {complete, bare};
    // Each series writes header, texts, calibration and skip entries in their given order, then
    // measurements; the deleted one of three is dropped, and the bare series has no texts entry.
    QTest::newRow("series parts in order, deleted measurement left out")
        << two << false << QStringList{"header",      "texts",       "calibration", "skip",        "unknown",
                                       "measurement", "measurement", "header",      "measurement", "end"}
        << 0;
    // The format error adds one measurement after the first series' entries, carrying one damaged
    // value.
    QTest::newRow("damage follows the first series")
        << two << true
        << QStringList{"header",      "texts",       "calibration", "skip",        "unknown", "measurement",
                       "measurement", "measurement", "header",      "measurement", "end"}
        << 1;
}

void TestDatabaseImageWriter::imageLayout() {
    QFETCH(MeasurementDatabase, database);
    QFETCH(bool, formatError);
    QFETCH(QStringList, entries);
    QFETCH(int, damagedValues);

    // The second argument turns on the format-error option; the walk must still find the image
    // well formed.
    const Walk w = walk(DatabaseImageWriter::image(database, {formatError}));
    QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
    QCOMPARE(w.entries, entries);
    QCOMPARE(w.damagedValues, damagedValues);
}

void TestDatabaseImageWriter::generatedImagesReadCleanly_data() {
    QTest::addColumn<int>("measurements");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("partial last series") << 25;
    QTest::newRow("many") << 3000;
}

void TestDatabaseImageWriter::generatedImagesReadCleanly() {
    QFETCH(int, measurements);
    const MeasurementDatabase database = DatabaseGenerator::generate(measurements);
    // recordCount must equal the requested count before the image is checked.
    QCOMPARE(database.recordCount(), measurements);

    const Walk w = walk(DatabaseImageWriter::image(database));
    QVERIFY2(w.error.isEmpty(), qPrintable(w.error));
    QCOMPARE(w.damagedValues, 0);
    QCOMPARE(w.entries.count(QStringLiteral("measurement")), measurements);
    // From 100 measurements on, the generated database must include every optional entry kind.
    if (measurements >= 100) {
        for (const char* kind : {"texts", "calibration", "skip", "unknown"})
            QVERIFY2(w.entries.contains(QLatin1String(kind)), kind);
    }
}

QTEST_GUILESS_MAIN(TestDatabaseImageWriter)
#include "tst_databaseimagewriter.moc"
