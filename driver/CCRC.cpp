/*
 * Computes the 16-bit firmware checksum through a 256-entry table built once in the constructor,
 * one table read per byte; the QByteArray overload hands on to the pointer form.
 */
#include "CCRC.h"

#include <algorithm>

CCRC::CCRC() {
    for (int i = 0; i < 256; ++i) {
        qint32 crc = 0;
        qint32 d = i * 256;
        for (int bit = 0; bit < 8; ++bit) {
            crc = ((crc ^ d) & 0x8000) ? (crc * 2) ^ 0x1021 : crc * 2;
            d *= 2;
        }
        mTable[static_cast<size_t>(i)] = crc & 0xFFFF;
    }
}

qint32 CCRC::CalcCRC(qint32 Start, qint32 Count, const QByteArray& Bytes) const {
    return CalcCRC(Start, Count, Bytes.constData(), Bytes.size());
}

qint32 CCRC::CalcCRC(qint32 Start, qint32 Count, const char* bytes, qsizetype size) const {
    quint32 crc = 0xFFFF;
    const qint64 first = std::max<qint64>(Start, 0);
    // Both ends are cut to the array: Start -2 with Count 5 reads only bytes 0 … 2.
    const qint64 end = std::min<qint64>(qint64(Start) + std::max<qint32>(Count, 0), size);
    for (qint64 i = first; i < end; ++i) {
        const auto b = static_cast<quint8>(bytes[i]);
        crc = static_cast<quint32>(mTable[(b ^ (crc >> 8)) & 0xFF]) ^ ((crc << 8) & 0xFFFF);
    }
    return static_cast<qint32>(crc & 0xFFFF);
}
