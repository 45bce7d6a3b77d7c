/*
 * Pure functions for the two firmware file kinds: reading and writing the 64-byte binary header,
 * checking and building S-record lines, and judging identification texts. binaryFile writes the
 * start, length and checksum fields that loadBinary reads back and checks against a FirmwareImage.
 * Both take the checksum from the image's start address to its highest used address, so a file
 * written by one loads in the other.
 */
#include "FirmwareFile.h"

#include <QtEndian>

#include "CCRC.h"
#include "FirmwareImage.h"

namespace {

// The maker text fills offsets 32 to 47 and the identification 48 to 62, which leaves byte 63 of
// the 64-byte header zero.
const QByteArray kMaker = "Tessaly Firmware";
constexpr qsizetype kMakerOffset = 32;
constexpr qsizetype kIdentificationOffset = 48;
constexpr qsizetype kIdentificationRoom = 15;

// A non-digit gives -1 here, so isValidSRecordLine can refuse the line.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads little-endian. The caller must keep offset + 4 within the bytes; loadBinary does so by
// checking the header size first.
quint32 u32At(QByteArrayView bytes, qsizetype offset) {
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

void putU32(QByteArray& bytes, qsizetype offset, quint32 value) {
    qToLittleEndian(value, bytes.data() + offset);
}

}  // namespace

FILE_TYPE FirmwareFile::typeFromName(const QString& fileName) {
    // Only the last three characters count: "fw.A20" and "fwa20" are both S-record files.
    const QString extension = fileName.right(3).toLower();
    if (extension == QLatin1String("a20")) return FT_HEX;
    if (extension == QLatin1String("fwb")) return FT_BIN;
    return FT_UNKNOWN;
}

QString FirmwareFile::binaryFileName(const QString& sRecordFileName) {
    const QString extension = QStringLiteral(".fwb");
    if (sRecordFileName.endsWith(QLatin1String(".a20"), Qt::CaseInsensitive))
        return sRecordFileName.chopped(4) + extension;
    return sRecordFileName + extension;
}

bool FirmwareFile::isValidSRecordLine(QByteArrayView line) {
    if (line.size() < 4 || line[0] != 'S') return false;
    // After "S" and the type, the characters must pair into bytes. The first pair is the count.
    const qsizetype digits = line.size() - 2;
    if (digits % 2 != 0) return false;
    int sum = 0;
    int count = -1;
    for (qsizetype i = 2; i < line.size(); i += 2) {
        const int high = hexValue(line[i]);
        const int low = hexValue(line[i + 1]);
        if (high < 0 || low < 0) return false;
        const int byte = high * 16 + low;
        if (count < 0) count = byte;
        sum += byte;
    }
    // The count covers the address, data and checksum, so the line has 2 + 2 × (count + 1)
    // characters: count 0x13 needs 42. The sum of all bytes has 0xFF in its low byte exactly when
    // the checksum is the one's complement of the others.
    return line.size() == (count + 2) * 2 && (sum & 0xFF) == 0xFF;
}

bool FirmwareFile::loadBinary(QByteArrayView file, FirmwareImage& image, FirmwareFileProblem* problem) {
    // The image is emptied first, so nothing from an earlier load survives.
    image.erase();
    FirmwareFileProblem found(FirmwareFileProblem::Kind::DamagedBinary);
    auto refuse = [&] {
        if (problem) *problem = found;
        return false;
    };
    if (file.size() < kHeaderSize) return refuse();
    // The header fields at offsets 12, 16 and 20 are start, length and checksum.
    const quint32 stored = u32At(file, 20);
    const quint32 length = u32At(file, 16);
    const quint32 start = u32At(file, 12);
    // The data run from the start address to start + length inclusive.
    found = areaProblem(start, qint64(start) + qint64(length));
    if (!found.isNone()) return refuse();
    // found now holds the empty result of areaProblem. Resetting its kind makes later refusals
    // report a damaged file again.
    found.kind = FirmwareFileProblem::Kind::DamagedBinary;
    // Length is the last offset, not a count: length 0xFFF means 4096 data bytes.
    const qint64 count = qint64(length) + 1;
    if (file.size() < kHeaderSize + count) return refuse();
    if (!image.store(start, file.sliced(kHeaderSize, count))) return refuse();
    const qint32 highest = image.highestUsedAddress();
    // The stored value is compared with the checksum from the start to the highest address the
    // image now uses, the same call binaryFile makes when writing.
    if (quint32(image.checksum(qint32(start), highest - qint32(start))) != stored) return refuse();
    if (problem) *problem = {};
    return true;
}

FirmwareFileProblem FirmwareFile::areaProblem(qint64 first, qint64 last) {
    // last is inclusive, so it must stay below the flash end.
    if (first >= FirmwareImage::kApplicationStart && last < FirmwareImage::kFlashEnd) return {};
    FirmwareFileProblem problem(FirmwareFileProblem::Kind::OutsideArea);
    problem.first = first;
    problem.last = last;
    return problem;
}

QByteArray FirmwareFile::binaryFile(const FirmwareImage& image) {
    const qint32 highest = image.highestUsedAddress();
    const qint32 start = FirmwareImage::kApplicationStart;
    if (highest < start) return {};
    // Highest 0x4FFF gives length 0xFFF. The file then holds 4096 data bytes plus kTrailingBytes,
    // and loadBinary reads only the 4096.
    const quint32 length = quint32(highest - start);
    QByteArray file(kHeaderSize, '\0');
    putU32(file, 0, kMagic);
    putU32(file, 4, 0x100);
    // Offset 8 holds 65, the one-based position of the first data byte.
    putU32(file, 8, quint32(kHeaderSize + 1));
    putU32(file, 12, quint32(start));
    putU32(file, 16, length);
    putU32(file, 20, quint32(image.checksum(start, highest - start)));
    file.replace(kMakerOffset, kMaker.size(), kMaker);
    // The identification is cut to 15 Latin-1 bytes. Replacing a span of equal size overwrites the
    // zeros in place.
    const QByteArray identification = image.identification().toLatin1().left(kIdentificationRoom);
    file.replace(kIdentificationOffset, identification.size(), identification);
    file += image.bytes(start, qint64(length) + 1 + kTrailingBytes);
    return file;
}

double FirmwareFile::lenientNumber(QStringView text) {
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    QString number;
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // A sign is accepted only before the first digit.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) number += text[i++];
    bool point = false;
    bool digits = false;
    bool exponent = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Blanks inside the number are skipped: " 1 2.5E+3x" reads as "12.5e+3", which is 12500.
        if (isBlank(c)) continue;
        if (isDigit(c)) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point && !exponent) {
            number += c;
            point = true;
        } else if ((c.toUpper() == QLatin1Char('E') || c.toUpper() == QLatin1Char('D')) && digits &&
                   !exponent) {
            // An exponent counts only when digits follow it.
            qsizetype j = i + 1;
            while (j < text.size() && isBlank(text[j])) ++j;
            QString sign;
            if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
                sign = text[j++];
            while (j < text.size() && isBlank(text[j])) ++j;
            // "5E" and "5E+" keep just "5".
            if (j >= text.size() || !isDigit(text[j])) break;
            // "D" is taken as an exponent marker like "E". i moves to the character just before
            // the first exponent digit, so the loop's step lands on that digit.
            number += QLatin1Char('e') + sign;
            exponent = true;
            i = j - 1;
        } else {
            break;
        }
    }
    // A sign or a point alone gives 0.
    if (!digits) return 0.0;
    bool ok = false;
    const double value = number.toDouble(&ok);  // QString::toDouble reads the C locale
    return ok ? value : 0.0;
}

float FirmwareFile::versionOf(const QString& identification) {
    // The part taken starts with the blank itself, which lenientNumber skips: "HRV-2100 1.23"
    // gives 1.23.
    const qsizetype blank = identification.indexOf(QLatin1Char(' '));
    if (blank < 0) return 0.0f;
    return static_cast<float>(lenientNumber(QStringView(identification).mid(blank)));
}

bool FirmwareFile::isForThisFamily(const QString& identification) {
    // The prefix is compared without case and the parts after it with case: "hrv-F1" fits,
    // "HRV-f1" does not.
    const QString prefix = identification.left(3).toUpper();
    auto containsFrom4th = [&](const char* part) {
        return identification.indexOf(QLatin1String(part), 3) >= 0;
    };
    if (prefix == QLatin1String("HRV"))
        return containsFrom4th("-F1") || containsFrom4th("2100") || containsFrom4th("2600");
    if (prefix == QLatin1String("HPV")) return containsFrom4th("2630");
    return false;
}

bool FirmwareFile::fitsInstrument(bool fileIsValid, const QString& identification, bool firmwareAvailable,
                                  const QString& shortVersion) {
    if (!fileIsValid) return false;
    if (!firmwareAvailable) return true;
    // The comparison is case-sensitive. A short version of fewer than three characters fits
    // nothing.
    return shortVersion.size() >= 3 && identification.left(3) == shortVersion.left(3);
}

QString FirmwareFile::sRecordLine16(qint32 address, QByteArrayView data) {
    // Only the first 16 bytes are used; fewer than 16 give an empty text.
    if (data.size() < 16) return {};
    // 0x14 is 20 bytes: three address bytes, sixteen data bytes and the checksum, giving 4 + 2 ×
    // 20 = 44 characters.
    constexpr int count = 0x14;
    // Address bits above 24 are dropped.
    const int a2 = (address / 65536) & 0xFF;
    const int a1 = (address / 256) & 0xFF;
    const int a0 = address & 0xFF;
    int sum = count + a2 + a1 + a0;
    QString line =
        QStringLiteral("S2") + toHex2(count) + toHex2(quint8(a2)) + toHex2(quint8(a1)) + toHex2(quint8(a0));
    for (qsizetype i = 0; i < 16; ++i) {
        const auto byte = static_cast<quint8>(data[i]);
        sum += byte;
        line += toHex2(byte);
    }
    // 255 minus the low byte equals its one's complement. The line is checked again before it is
    // returned, and an empty text is returned for a line that fails.
    line += toHex2(quint8(255 - (sum & 0xFF)));
    return isValidSRecordLine(line.toLatin1()) ? line : QString();
}

QString FirmwareFile::toHex2(quint8 byte) {
    static const char digits[] = "0123456789ABCDEF";
    // Always two upper-case digits: 10 gives "0A".
    QString text(2, QLatin1Char('0'));
    text[0] = QLatin1Char(digits[byte >> 4]);
    text[1] = QLatin1Char(digits[byte & 0xF]);
    return text;
}
