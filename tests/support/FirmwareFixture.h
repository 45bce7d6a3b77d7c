#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

// Firmware images and files for tests, written independently of the loader's own code: images as address →
// bytes, S-record text with its checksums computed here, and a check value routine of the textbook kind.
class FirmwareFixture {
public:
    static constexpr int kIdentificationAddress = 0x4100;

    // An image with its identification text at 0x4100 and bytes from 0x4000 to `highest` inclusive, the byte
    // at `highest` not erased. Bytes follow a pattern that avoids 0xFF except where `erasedRun` asks for it.
    static QMap<qint64, QByteArray> image(const QByteArray& identification, qint64 highest) {
        QByteArray bytes;
        for (qint64 a = 0x4000; a <= highest; ++a) bytes.append(static_cast<char>((a * 7 + a / 251) % 255));
        if (highest >= kIdentificationAddress) {
            const QByteArray text = identification + '\0';
            bytes.replace(kIdentificationAddress - 0x4000,
                          qMin<qint64>(text.size(), highest - kIdentificationAddress + 1),
                          text.left(highest - kIdentificationAddress + 1));
        }
        if (bytes.endsWith('\xFF') || bytes.endsWith('\0')) bytes[bytes.size() - 1] = '\x5A';
        return {{0x4000, bytes}};
    }

    // The image as a flat array 0 … 0x80000, erased to 0xFF.
    static QByteArray flat(const QMap<qint64, QByteArray>& image, qint64 size = 0x80001) {
        QByteArray flash(size, '\xFF');
        for (auto it = image.cbegin(); it != image.cend(); ++it) flash.replace(it.key(), it->size(), *it);
        return flash;
    }

    // One S-record line of any type with its count and checksum.
    static QByteArray record(char type, qint64 address, int addressBytes, const QByteArray& data) {
        QByteArray body;
        body.append(static_cast<char>(addressBytes + data.size() + 1));
        for (int i = addressBytes - 1; i >= 0; --i)
            body.append(static_cast<char>((address >> (8 * i)) & 0xFF));
        body += data;
        int sum = 0;
        for (char c : body) sum += static_cast<quint8>(c);
        body.append(static_cast<char>(0xFF - (sum & 0xFF)));
        return QByteArray("S") + type + body.toHex().toUpper();
    }

    // S-record text (S0 header, S2 data lines of `perLine` bytes, S8 end) for an image.
    static QByteArray sRecords(const QMap<qint64, QByteArray>& image, int perLine = 32,
                               const char* lineEnd = "\r\n") {
        QByteArrayList lines{record('0', 0, 2, "HRV FW")};
        for (auto it = image.cbegin(); it != image.cend(); ++it)
            for (qint64 i = 0; i < it->size(); i += perLine)
                lines << record('2', it.key() + i, 3, it->mid(i, perLine));
        lines << record('8', 0, 3, {});
        return lines.join(lineEnd) + lineEnd;
    }

    // The CRC-16/CCITT-FALSE of bytes, bit by bit.
    static quint16 crc(const QByteArray& bytes) {
        quint16 crc = 0xFFFF;
        for (char c : bytes) {
            crc ^= static_cast<quint16>(static_cast<quint8>(c) << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021)
                                     : static_cast<quint16>(crc << 1);
        }
        return crc;
    }

    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};
