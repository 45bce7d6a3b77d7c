/*
 * Encodes a MeasurementDatabase as the generation-2 byte image. image() walks the series in order
 * and, for each one, appends a header, a texts entry when any text is set, the calibration, the
 * skip entries and every measurement not marked deleted, then ends with one end entry. Each
 * builder assembles its content as a 2-byte field mask, time stamps, the present fields in
 * ascending bit order and two zero trailer bytes, then hands it to entry() for the tag byte and
 * length field. Numbers are clamped into the ranges a reader accepts rather than rejected.
 */
#include "DatabaseImageWriter.h"

#include <algorithm>

namespace {

const QDate epoch(2000, 1, 1);

// Writes the low bytes of value, most significant first: 0x012C with bytes 2 gives 0x01 then 0x2C,
// and higher bits are dropped.
void appendBigEndian(QByteArray& out, quint32 value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

// Clamping to -128..255 before masking lets negative temperatures travel as two's complement: -5
// becomes 0xFB, 300 becomes 255 and -200 becomes 0x80.
void appendU8(QByteArray& out, int value) { out.append(char(std::clamp(value, -128, 255) & 0xFF)); }

// Values a reader must accept: never above the 2-byte limit, never negative.
void appendU16(QByteArray& out, int value) {
    appendBigEndian(out, quint32(std::clamp(value, 0, DatabaseImageWriter::maxTwoByteValue)), 2);
}

void appendU32(QByteArray& out, qint64 value) {
    // Any timeStamp() result is at most 0x7FFF517F, so this clamp never changes a stamp.
    appendBigEndian(out, quint32(std::clamp<qint64>(value, 0, 0x7FFFFFFF)), 4);
}

void appendText(QByteArray& out, const QByteArray& text) {
    out.append(text);
    out.append('\0');
}

void appendTrailer(QByteArray& out) { out.append(2, '\0'); }

int wholeValue(double value) { return qRound(value); }

}  // namespace

// Works on the UTC wall clock, and dates before the epoch become day 0. Example: one day and one
// minute after the epoch gives days 1 and seconds 60, so (1 << 17) | 60 = 0x0002003C. A day's
// largest second, 86399, fits the 17 low bits.
quint32 DatabaseImageWriter::timeStamp(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    // Days beyond 15 bits, or far enough to set the top bit, would read as damage.
    const qint64 days = std::clamp<qint64>(epoch.daysTo(utc.date()), 0, 0x3FFF);
    const quint32 seconds = quint32(utc.time().msecsSinceStartOfDay() / 1000);
    return (quint32(days) << 17) | seconds;
}

// The tag byte holds the skip flag in bit 7, the kind in bits 6 to 2 and a size code in bits 1 and
// 0, where 3 means four length bytes. Example: kind 4 with 300 content bytes and lengthBytes 0
// needs two length bytes, giving tag (4 << 2) | 2 = 0x12, then 0x01 0x2C. A wider request is kept.
QByteArray DatabaseImageWriter::entry(int kind, const QByteArray& content, bool skipFlag, int lengthBytes) {
    const qsizetype length = content.size();
    // The length field always tells the truth, so a requested field too small for the content grows.
    const int needed = length == 0 ? 0 : length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : 4;
    // A width of 3 cannot be coded, so it becomes 4.
    lengthBytes = std::max(lengthBytes == 3 ? 4 : lengthBytes, needed);
    const int sizeCode = lengthBytes == 4 ? 3 : lengthBytes;

    QByteArray out;
    out.append(char((skipFlag ? 0x80 : 0) | ((kind & 0x1F) << 2) | sizeCode));
    if (lengthBytes > 0) appendBigEndian(out, quint32(length), lengthBytes);
    out.append(content);
    return out;
}

QByteArray DatabaseImageWriter::seriesHeader(const MeasurementDatabase::Series& series) {
    QByteArray content;
    appendU32(content, timeStamp(series.time));
    appendU16(content, series.number);
    appendTrailer(content);
    return entry(SeriesHeader, content);
}

// Bit i stands for series.texts[i], and the texts follow in that order; an engaged but empty text
// still sets its bit and writes one zero byte.
QByteArray DatabaseImageWriter::seriesTexts(const MeasurementDatabase::Series& series) {
    quint32 mask = 0;
    QByteArray texts;
    for (int bit = 0; bit < MeasurementDatabase::textCount; ++bit) {
        if (!series.texts[bit]) continue;
        mask |= 1u << bit;
        appendText(texts, *series.texts[bit]);
    }
    if (mask == 0) return {};
    QByteArray content;
    appendBigEndian(content, mask, 2);
    content.append(texts);
    appendTrailer(content);
    return entry(SeriesTexts, content);
}

QByteArray DatabaseImageWriter::calibration(const MeasurementDatabase::Calibration& calibration) {
    quint32 mask = 0;
    QByteArray fields;
    if (calibration.reference) {
        mask |= 1u << 0;
        appendU16(fields, *calibration.reference);
    }
    if (calibration.text) {
        mask |= 1u << 6;
        appendText(fields, *calibration.text);
    }
    if (calibration.color) {
        mask |= 1u << 12;
        appendU8(fields, *calibration.color);
    }
    if (calibration.angle) {
        mask |= 1u << 15;
        appendU8(fields, *calibration.angle);
    }
    QByteArray content;
    appendBigEndian(content, mask, 2);
    // Both stamps carry the calibration time: the second one is never shown by a reader.
    appendU32(content, timeStamp(calibration.time));
    appendU32(content, timeStamp(calibration.time));
    content.append(fields);
    appendTrailer(content);
    return entry(Calibration, content);
}

// Bits 0 and 1 carry two-byte RL and QD, bit 2 the position as two texts, and bits 3 to 6, 12 and
// 15 one byte each. Bits 13 and 14 are flags with no bytes.
QByteArray DatabaseImageWriter::measurement(const MeasurementDatabase::Measurement& m) {
    quint32 mask = 0;
    QByteArray fields;
    if (m.rl) {
        mask |= 1u << 0;
        appendU16(fields, wholeValue(*m.rl));
    }
    if (m.qd) {
        mask |= 1u << 1;
        appendU16(fields, wholeValue(*m.qd));
    }
    // Bit 2 stands for the pair, so one coordinate alone still writes both texts, the missing one
    // as a lone zero byte.
    if (m.latitude || m.longitude) {
        mask |= 1u << 2;
        appendText(fields, m.latitude.value_or(QByteArray()));
        appendText(fields, m.longitude.value_or(QByteArray()));
    }
    const std::pair<const std::optional<int>&, int> bytes[] = {
        {m.temperature, 3}, {m.humidity, 4}, {m.extra, 5}, {m.average, 6}, {m.color, 12}, {m.angle, 15},
    };
    for (const auto& [value, bit] : bytes) {
        if (!value) continue;
        mask |= 1u << bit;
        appendU8(fields, *value);
    }
    if (m.has15m) mask |= 1u << 13;
    if (m.is15m) mask |= 1u << 14;

    QByteArray content;
    appendBigEndian(content, mask, 2);
    appendU32(content, timeStamp(m.time));
    content.append(fields);
    appendTrailer(content);
    // Kind 6 is kept; any other kind is written as a plain measurement.
    return entry(m.kind == 6 ? 6 : Measurement, content);
}

QByteArray DatabaseImageWriter::skipEntry(const MeasurementDatabase::SkipEntry& skip) {
    // Zero bytes inside: a reader that fails to pass over the entry meets an end tag and stops early.
    return entry(skip.kind, QByteArray(skip.length, '\0'), skip.skipFlag, skip.lengthBytes);
}

QByteArray DatabaseImageWriter::endEntry() { return entry(End, {}); }

QByteArray DatabaseImageWriter::image(const MeasurementDatabase& database, Options options) {
    const auto damagedMeasurement = [](const QDateTime& time) {
        QByteArray content;
        appendBigEndian(content, 1u << 0, 2);
        appendU32(content, timeStamp(time));
        content.append("\xFF\xFF", 2);
        appendTrailer(content);
        return entry(Measurement, content);
    };

    QByteArray out;
    bool damageWritten = false;
    for (const MeasurementDatabase::Series& series : database.series) {
        out += seriesHeader(series);
        out += seriesTexts(series);
        if (series.calibration) out += calibration(*series.calibration);
        for (const MeasurementDatabase::SkipEntry& skip : series.skipEntries) out += skipEntry(skip);
        for (const MeasurementDatabase::Measurement& m : series.measurements)
            if (!m.deleted) out += measurement(m);
        if (options.formatError && !damageWritten) {
            out += damagedMeasurement(series.time);
            damageWritten = true;
        }
    }
    // An empty database has no series to follow, so a series at the epoch with number 1 carries
    // the damaged measurement.
    if (options.formatError && !damageWritten) {
        const QDateTime start(epoch, QTime(0, 0), Qt::UTC);
        out += seriesHeader(MeasurementDatabase::Series{start, 1, {}, {}, {}, {}});
        out += damagedMeasurement(start);
    }
    out += endEntry();
    return out;
}
