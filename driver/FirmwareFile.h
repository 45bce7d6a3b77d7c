#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "FirmwareFileProblem.h"
#include "LoaderTypes.h"
#include "hrv2100_export.h"

class FirmwareImage;

// The two firmware file kinds and the texts inside them, as pure functions over bytes and texts.
//
// Binary file (".fwb"), numbers 32-bit little-endian: magic 0x12345678, 0x100, 65 (one-based position of the
// first data byte), start address 0x4000, length L = highest used address - start, checksum of start …
// highest - 1, eight zero bytes, "Tessaly Firmware", the identification padded with zeros to offset 63, a
// zero, then the image bytes from the start address to the highest used address + 2.
class HRV2100_EXPORT FirmwareFile {
public:
    static constexpr quint32 kMagic = 0x12345678;
    static constexpr qsizetype kHeaderSize = 64;
    static constexpr qsizetype kTrailingBytes = 2;  // erased bytes after the highest used one

    // Decided by the last three characters of the name, whatever their case: "a20" S-records, "fwb" binary.
    static FILE_TYPE typeFromName(const QString& fileName);
    // Where the binary file converted from an S-record file goes: beside it, ".fwb" in place of its ".a20"
    // (whatever its case). A name without that point before its "a20" is kept whole and gets ".fwb" after it,
    // so no character of it is lost and no other file is taken for it.
    static QString binaryFileName(const QString& sRecordFileName);

    // "S", type, count, address, data, checksum: exactly (count + 2) × 2 hexadecimal characters after which
    // the bytes from the count to the checksum add up to 0xFF in their low byte.
    static bool isValidSRecordLine(QByteArrayView line);

    // Reads a binary file's contents into the image; true when the stored checksum matches. A file too short
    // for its header or its length field, or data outside the application area, does not load.
    static bool loadBinary(QByteArrayView file, FirmwareImage& image, FirmwareFileProblem* problem = nullptr);
    // None when data from `first` to `last` lie within the application area (0x4000 up to the end of the
    // flash), where a download writes them; the problem naming the span otherwise.
    static FirmwareFileProblem areaProblem(qint64 first, qint64 last);
    // The binary file for an image; empty when the image holds nothing from 0x4000 on.
    static QByteArray binaryFile(const FirmwareImage& image);

    // The version in an identification text: its part from the first blank on, read leniently (blanks inside
    // the number are skipped, reading stops at the first character that cannot continue it); 0 without blank.
    static float versionOf(const QString& identification);
    // Reads a number as the platform's lenient conversion does; 0 when the text starts with none.
    static double lenientNumber(QStringView text);
    // "HRV…" with "-F1", "2100" or "2600" from the fourth character on, or "HPV…" with "2630".
    static bool isForThisFamily(const QString& identification);
    // Whether a file may be written into an instrument: it is valid and its identification begins with the
    // same three characters as the instrument's short version ("HPV" firmware fits no "HRV" instrument). An
    // instrument without application firmware (found in its boot loader) has nothing to compare with: any
    // valid file fits it.
    static bool fitsInstrument(bool fileIsValid, const QString& identification, bool firmwareAvailable,
                               const QString& shortVersion);

    // An S2 record for 16 bytes at `address`: always 44 characters.
    static QString sRecordLine16(qint32 address, QByteArrayView data);
    static QString toHex2(quint8 byte);
};
