/*
 * Turns S-record lines into a byte image, then decodes that image into measurement records.
 * ParseSRecordLine checks the checksum of each line and stores its data bytes in an ImageBuffer.
 * DecodeDatabaseImage then walks the used bytes with a Reader, which throws FormatError on any
 * read past the used size and on any number out of range. Every entry starts with a tag byte that
 * holds its kind and the size of its length field. A Context carries the series texts, the times
 * and the calibration colour from entry to entry, so each measurement entry yields a record with
 * the series state in force.
 */
#include "DatabaseImage.h"

#include <array>

namespace {

const QDate kEpoch(2000, 1, 1);

// A character that is no hexadecimal digit counts as 0 rather than failing, and so does the null
// QChar that hexByte passes for a missing position. A damaged line is therefore caught only if its
// checksum fails.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return 0;
}

// Two characters from `at` make one byte, high digit first: "4F" gives 4 × 16 + 15 = 79. A
// position past the end reads as digit 0.
quint8 hexByte(QStringView line, qsizetype at) {
    const QChar hi = at < line.size() ? line[at] : QChar();
    const QChar lo = at + 1 < line.size() ? line[at + 1] : QChar();
    return static_cast<quint8>(hexDigit(hi) * 16 + hexDigit(lo));
}

struct FormatError {};

// Reads the image's fields; anything past the used size, or a number out of range, is a format error.
class Reader {
public:
    // The used size marks the end of the readable bytes. The caller clamps it to the array's size,
    // so reads never pass the buffer.
    Reader(const QByteArray& image, qsizetype used) : mData(image.constData()), mUsed(used) {}
    qsizetype position() const { return mPos; }
    void skip(quint32 length) {
        // The comparison is unsigned 64-bit, so a huge length from a damaged tag cannot wrap.
        // Skipping exactly to the used end is allowed.
        if (length > static_cast<quint64>(mUsed - mPos)) throw FormatError{};
        mPos += length;
    }
    quint8 byte() {
        if (mPos >= mUsed) throw FormatError{};
        return static_cast<quint8>(mData[mPos++]);
    }
    quint16 word() {
        // The high byte is read in its own statement so the two reads happen in order. Numbers are
        // big-endian: bytes 0x12 0x34 give 0x1234.
        const quint16 hi = byte();
        return static_cast<quint16>(hi << 8 | byte());
    }
    quint32 dword() {
        const quint32 hi = word();
        return hi << 16 | word();
    }
    // Signed 16-bit numbers are stored without sign; above 32767 the image is damaged.
    qint16 number16() {
        const quint16 v = word();
        if (v > 32767) throw FormatError{};
        return static_cast<qint16>(v);
    }
    quint32 number32() {
        const quint32 v = dword();
        // A set top bit counts as damage, so valid values stay below 2^31.
        if (v & 0x80000000u) throw FormatError{};
        return v;
    }
    QString text() {
        QString s;
        // Reads a zero-terminated Latin-1 text. A text with no terminator before the used end
        // throws.
        for (quint8 b = byte(); b != 0; b = byte()) s += QLatin1Char(static_cast<char>(b));
        return s;
    }

private:
    const char* mData;
    qsizetype mUsed;
    qsizetype mPos = 0;
};

// The kind is the five-bit field of an entry's tag byte. readEntry skips every other kind.
enum Kind : int {
    KIND_END = 0,
    KIND_SERIES = 2,
    KIND_TEXTS = 3,
    KIND_MEASUREMENT = 4,
    KIND_MEASUREMENT_B = 6,
    KIND_CALIBRATION = 7
};

bool knownKind(int kind) {
    return kind == KIND_END || kind == KIND_SERIES || kind == KIND_TEXTS || kind == KIND_MEASUREMENT ||
           kind == KIND_MEASUREMENT_B || kind == KIND_CALIBRATION;
}

// Holds the state carried from entry to entry. Each measurement entry overwrites the measurement
// fields. The series texts, the series time and the calibration colour stay until the next reset.
struct Context {
    CachedRecord record;  // series texts and times, measurement and calibration fields in force
    quint16 measurementMask = 0;

    void reset() {
        record = CachedRecord{};
        // Stamp 0 is 2000-01-01 00:00 UTC. RL and Qd start at -1, and a measurement always sets
        // both, to 0 when they are absent.
        record.SeriesTime = instrumentTimeStamp(0);
        record.Time = instrumentTimeStamp(0);
        record.RL = -1;
        record.Qd = -1;
        measurementMask = 0;
    }
};

void readSeriesTexts(Reader& r, Context& c) {
    const quint16 mask = r.word();
    // Bit n of the mask selects the n-th field of this list, and bits 10 to 15 select nothing. A
    // text not in the mask keeps its value from an earlier texts entry of the same series.
    QString* texts[] = {&c.record.Location, &c.record.Street,  &c.record.Remark, &c.record.Operator,
                        &c.record.km,       &c.record.Section, &c.record.Line,   &c.record.Direction,
                        &c.record.Typ,      &c.record.Standard};
    for (int bit = 0; bit < 10; ++bit)
        if (mask & (1u << bit)) *texts[bit] = r.text();
    // Every entry ends in a word that is read and discarded.
    r.word();
}

void readMeasurement(Reader& r, Context& c) {
    const quint16 mask = r.word();
    CachedRecord& m = c.record;
    // The fields lie in the image in the order read here, so the reads must keep this order. An
    // absent field takes a default, not the previous measurement's value.
    m.Time = instrumentTimeStamp(r.number32());
    m.RL = mask & 0x0001 ? r.number16() : 0;
    m.Qd = mask & 0x0002 ? r.number16() : 0;
    m.GPSB.clear();
    m.GPSL.clear();
    if (mask & 0x0004) {
        m.GPSB = r.text();
        m.GPSL = r.text();
    }
    // The byte is read as signed, so 0xF6 gives -10. The value is -128 when the bit is clear.
    m.Temperature = mask & 0x0008 ? static_cast<qint8>(r.byte()) : -128;
    m.Humidity = mask & 0x0010 ? r.byte() : 0;
    if (mask & 0x0020) r.byte();  // kept by the instrument, not reported
    m.AverageCounter = mask & 0x0040 ? r.byte() : 1;
    m.Color = mask & 0x1000 ? r.byte() : 0;
    m.Angle = mask & 0x8000 ? angleText(r.byte()) : QString();
    // Bits 0x2000 and 0x4000 are flags only and carry no bytes.
    m.Has15mData = mask & 0x2000;
    m.Is15m = mask & 0x4000;
    c.measurementMask = mask;
    r.word();
}

void readCalibration(Reader& r, Context& c) {
    const quint16 mask = r.word();
    // Two 32-bit numbers are always present. The optional fields are read only to move past them,
    // and only the colour is kept.
    r.number32();
    r.number32();
    if (mask & 0x0001) r.number16();
    if (mask & 0x0002) r.number16();
    if (mask & 0x0004) r.number32();
    if (mask & 0x0008) r.number32();
    if (mask & 0x0010) r.byte();
    if (mask & 0x0020) r.byte();
    if (mask & 0x0040) r.text();
    if (mask & 0x0080) r.byte();
    if (mask & 0x0100) r.byte();
    // The calibration colour stays in the context, so later measurements of the series carry it.
    c.record.CalibColor = mask & 0x1000 ? r.byte() : 0;
    if (mask & 0x8000) r.byte();
    r.word();
}

// Reads entries until one of a known kind without skip flag, and returns its kind.
int readEntry(Reader& r, Context& c) {
    for (;;) {
        const quint8 tag = r.byte();
        // Tag bits: bit 7 is the skip flag, bits 2 to 6 the kind, and bits 0 and 1 the size of the
        // length field (none, byte, word, 31-bit number). Tag 0x10 is kind 4 with no length. Tag
        // 0x91 has a one-byte length and is skipped. For a known kind without the skip flag, the
        // length is read but not used; the fields are parsed from the entry's masks.
        const int kind = (tag >> 2) & 0x1F;
        quint32 length = 0;
        switch (tag & 0x03) {
            case 1:
                length = r.byte();
                break;
            case 2:
                length = r.word();
                break;
            case 3:
                length = r.number32();
                break;
            default:
                break;
        }
        if ((tag & 0x80) || !knownKind(kind)) {
            r.skip(length);
            continue;
        }
        switch (kind) {
            case KIND_END:
                // An end entry clears the state, and DecodeDatabaseImage stops at it.
                c.reset();
                break;
            case KIND_SERIES:
                // A series entry starts from fresh state, so the texts and calibration colour of
                // the previous series do not carry into it.
                c.reset();
                c.record.SeriesTime = instrumentTimeStamp(r.number32());
                r.number16();  // series value: kept by the instrument, not reported
                r.word();
                break;
            case KIND_TEXTS:
                readSeriesTexts(r, c);
                break;
            case KIND_MEASUREMENT:
            case KIND_MEASUREMENT_B:
                readMeasurement(r, c);
                break;
            case KIND_CALIBRATION:
                readCalibration(r, c);
                break;
        }
        return kind;
    }
}

}  // namespace

QDateTime instrumentDateTime(qint64 secondsSince2000) {
    // Whole days from the epoch plus the seconds of the day: 90000 gives 2000-01-02 01:00:00.
    const qint64 days = secondsSince2000 / 86400;
    const qint64 seconds = secondsSince2000 % 86400;
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds * 1000)),
                     Qt::UTC);
}

QDateTime instrumentTimeStamp(quint32 stamp) {
    // The upper 15 bits count days and the lower 17 bits the seconds of the day: (3 << 17) | 7200
    // gives 2000-01-04 02:00:00.
    return instrumentDateTime(static_cast<qint64>(stamp >> 17) * 86400 + (stamp & 0x1FFFF));
}

QString angleText(quint8 angle) {
    return QStringLiteral("%1.%2").arg(angle / 100).arg(angle % 100, 2, 10, QLatin1Char('0'));
}

quint32 HexValue(QStringView text) {
    quint32 value = 0;
    // Unsigned arithmetic wraps, so with more than eight digits only the last eight count.
    for (QChar c : text) value = value * 16 + static_cast<quint32>(hexDigit(c));
    return value;
}

void ImageBuffer::StoreImageByte(quint32 address, quint8 byte) {
    const qsizetype at = static_cast<qsizetype>(address);
    // mUsed is one past the highest address stored, not a count of bytes. Bytes never stored read
    // as zero.
    mUsed = qMax(mUsed, at + 1);
    if (at >= mBytes.size()) {
        qsizetype capacity = mBytes.size();
        while (capacity <= at) capacity += 10000;
        mBytes.resize(capacity, '\0');
    }
    mBytes[at] = static_cast<char>(byte);
}

void ImageBuffer::clear() {
    mBytes = QByteArray();
    mUsed = 0;
}

int ParseSRecordLine(QStringView line, ImageBuffer& image, QString& headerText) {
    if (line.isEmpty() || line[0] != QLatin1Char('S')) return SREC_NOT_A_RECORD;
    const QChar type = line.size() > 1 ? line[1] : QChar();
    int addressBytes;
    if (type == QLatin1Char('0') || type == QLatin1Char('1') || type == QLatin1Char('9')) {
        // The shortest lines are "S", type, count, a two- or three-byte address and the checksum:
        // 10 or 12 characters.
        if (line.size() < 10) return SREC_SHORT_16BIT;
        addressBytes = 2;
    } else if (type == QLatin1Char('2') || type == QLatin1Char('8')) {
        if (line.size() < 12) return SREC_SHORT_24BIT;
        addressBytes = 3;
    } else {
        return SREC_TYPE_NOT_ACCEPTED;
    }
    // The count covers the address, data and checksum bytes.
    const int count = hexByte(line, 2);
    if (line.size() < 2 * count + 2) return SREC_TOO_SHORT_FOR_COUNT;

    unsigned sum = static_cast<unsigned>(count);
    quint32 address = 0;
    for (int i = 0; i < addressBytes; ++i) {
        const quint8 b = hexByte(line, 4 + 2 * i);
        sum += b;
        address = address << 8 | b;
    }
    // Count 5 with a 16-bit address leaves two data bytes.
    const int dataLength = count - 1 - addressBytes;
    if (dataLength < 0) return SREC_BAD_CHECKSUM;  // no room for a checksum: the count itself is damaged
    const qsizetype dataStart = 4 + 2 * addressBytes;
    // The count is at most 255, so the data never exceed this array.
    std::array<quint8, 257> data;
    for (int i = 0; i < dataLength; ++i) {
        data[static_cast<size_t>(i)] = hexByte(line, dataStart + 2 * i);
        sum += data[static_cast<size_t>(i)];
    }
    // The checksum is the one's complement of the low byte of the sum of count, address and data.
    // Count 0x05, address 0x0010 and data 0x01 0x02 sum to 0x18, so the line must end in E7.
    if (static_cast<quint8>(~sum) != hexByte(line, dataStart + 2 * dataLength)) return SREC_BAD_CHECKSUM;

    // Type 0 replaces the header text. Types 9 and 8 pass the checks but store nothing.
    if (type == QLatin1Char('0')) {
        headerText.clear();
        for (int i = 0; i < dataLength; ++i)
            headerText += QLatin1Char(static_cast<char>(data[static_cast<size_t>(i)]));
    } else if (type == QLatin1Char('1') || type == QLatin1Char('2')) {
        for (int i = 0; i < dataLength; ++i)
            image.StoreImageByte(address + static_cast<quint32>(i), data[static_cast<size_t>(i)]);
    }
    return SREC_OK;
}

DecodedImage DecodeDatabaseImage(const QByteArray& image, qsizetype usedSize) {
    DecodedImage result;
    // The reader is limited to the bytes that exist. A used size beyond the array therefore ends
    // in a format error at the array's end.
    Reader reader(image, qMin(usedSize, image.size()));
    Context context;
    context.reset();
    try {
        // When only one byte is left, no entry is read.
        while (reader.position() < usedSize - 1) {
            const int kind = readEntry(reader, context);
            if (kind == KIND_END) break;
            if (kind != KIND_MEASUREMENT && kind != KIND_MEASUREMENT_B) continue;
            // Each record is a copy of the context, so it carries the series texts and calibration
            // colour in force. Records are numbered from 1 in decode order.
            CachedRecord record = context.record;
            record.Deleted = false;
            record.RecordNumber = static_cast<qint32>(result.records.size() + 1);
            if (record.Has15mData) result.has15mData = true;
            result.records.append(record);
        }
    } catch (const FormatError&) {
        result.formatError = true;
    }
    return result;
}
