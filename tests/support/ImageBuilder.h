/*
 * Builds image bytes by chained calls on one builder: each call appends to the public bytes array
 * and returns the builder. Numbers go most significant byte first, and the record helpers are
 * built from tag and the number writers. sRecords then cuts the finished bytes into S-record
 * lines.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <initializer_list>

// Writes database image bytes by hand for tests: tags, big-endian numbers, zero-ended texts, and the
// S-record lines that carry an image.
class ImageBuilder {
public:
    enum Kind { End = 0, Series = 2, Texts = 3, Measurement = 4, MeasurementB = 6, Calibration = 7 };

    // Days start at bit 17 and seconds fill the low 17 bits, so seconds must stay below 131072;
    // for example stamp(1, 5) is 131077.
    static quint32 stamp(quint32 days, quint32 seconds) { return days << 17 | seconds; }

    // A tag with a length field of `lengthBytes` (0, 1, 2 or 4) holding `length`.
    ImageBuilder& tag(int kind, bool skipFlag = false, int lengthBytes = 0, quint32 length = 0) {
        // A 4-byte length field is coded 3, so codes 0, 1, 2 and 3 stand for 0, 1, 2 and 4 bytes.
        const int code = lengthBytes == 4 ? 3 : lengthBytes;
        // Bit 7 holds the skip flag, bits 2 to 6 the kind cut to 5 bits, and bits 0 and 1 the
        // length code; tag(Texts, true, 2) gives 0x80 | 0x0C | 2 = 0x8E.
        u8(static_cast<quint8>((skipFlag ? 0x80 : 0) | (kind & 0x1F) << 2 | code));
        if (lengthBytes == 1) u8(static_cast<quint8>(length));
        if (lengthBytes == 2) u16(static_cast<quint16>(length));
        if (lengthBytes == 4) u32(length);
        return *this;
    }
    ImageBuilder& u8(quint8 v) {
        bytes.append(static_cast<char>(v));
        return *this;
    }
    ImageBuilder& u16(quint16 v) { return u8(static_cast<quint8>(v >> 8)).u8(static_cast<quint8>(v)); }
    ImageBuilder& u32(quint32 v) { return u16(static_cast<quint16>(v >> 16)).u16(static_cast<quint16>(v)); }
    ImageBuilder& text(const QByteArray& latin1) {
        bytes.append(latin1);
        return u8(0);
    }
    ImageBuilder& fill(int count, quint8 v = 0xEE) {
        bytes.append(QByteArray(count, static_cast<char>(v)));
        return *this;
    }

    ImageBuilder& series(quint32 time, quint16 value = 1) { return tag(Series).u32(time).u16(value).u16(0); }
    ImageBuilder& texts(quint16 mask, std::initializer_list<QByteArray> values) {
        tag(Texts).u16(mask);
        for (const QByteArray& v : values) text(v);
        // A zero 16-bit word follows the last text.
        return u16(0);
    }
    // A measurement with RL and Qd only (mask bits 0 and 1), plus `extraMask` flags without content.
    ImageBuilder& measurement(quint32 time, quint16 rl, quint16 qd, quint16 extraMask = 0) {
        // Mask bits 0 and 1 mark RL and Qd; the extra flags set bits but add no bytes.
        return tag(Measurement)
            .u16(static_cast<quint16>(0x0003 | extraMask))
            .u32(time)
            .u16(rl)
            .u16(qd)
            .u16(0);
    }
    ImageBuilder& calibrationColour(quint8 colour) {
        return tag(Calibration).u16(0x1000).u32(0).u32(0).u8(colour).u16(0);
    }
    ImageBuilder& end() { return tag(End); }

    // The image as S0, S2 and S8 lines with `perLine` data bytes each.
    QList<QByteArray> sRecords(int perLine = 32) const {
        QList<QByteArray> lines{line('0', 0, "HRV DB", 2)};
        for (qsizetype at = 0; at < bytes.size(); at += perLine)
            lines.append(line('2', static_cast<quint32>(at), bytes.mid(at, perLine), 3));
        lines.append(line('8', 0, {}, 3));
        return lines;
    }
    static QByteArray line(char type, quint32 address, const QByteArray& data, int addressBytes) {
        QByteArray body;
        for (int i = addressBytes - 1; i >= 0; --i) body.append(static_cast<char>(address >> (8 * i)));
        body.append(data);
        // The count covers address, data and the checksum byte: an S2 line with 32 data bytes has
        // 3 + 32 + 1 = 36.
        const auto count = static_cast<quint8>(body.size() + 1);
        unsigned sum = count;
        for (char c : body) sum += static_cast<quint8>(c);
        body.prepend(static_cast<char>(count));
        // The checksum is the ones' complement of the low byte of the count plus every address and
        // data byte.
        body.append(static_cast<char>(~sum));
        return QByteArray("S") + type + body.toHex().toUpper();
    }

    QByteArray bytes;
};
