#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>

#include "hrv2100_export.h"

// The 16-bit checksum of firmware images (CRC-16/CCITT-FALSE: polynomial 0x1021, MSB first, start 0xFFFF).
// The same value is stored in binary firmware files and reported by the boot loader for its flash.
class HRV2100_EXPORT CCRC {
public:
    CCRC();

    // Checksum of bytes[Start] … bytes[Start + Count - 1], 0 … 65535. A count of zero or less gives 0xFFFF.
    // Indices outside the array are not read: the range is cut to the array.
    qint32 CalcCRC(qint32 Start, qint32 Count, const QByteArray& Bytes) const;
    qint32 CalcCRC(qint32 Start, qint32 Count, const char* bytes, qsizetype size) const;

    qint32 tableEntry(int index) const { return mTable[static_cast<size_t>(index & 0xFF)]; }

private:
    std::array<qint32, 256> mTable{};
};
