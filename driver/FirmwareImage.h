#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "hrv2100_export.h"

// The instrument's flash as the loader sees it: one byte per address 0 … 0x80000, erased to 0xFF.
class HRV2100_EXPORT FirmwareImage {
public:
    static constexpr qint32 kLastAddress = 0x80000;
    static constexpr qint32 kSize = kLastAddress + 1;
    static constexpr qint32 kApplicationStart = 0x4000;  // binary files always start here
    static constexpr qint32 kFlashEnd = 0x80000;         // first address the instrument's flash lacks
    static constexpr qint32 kHeadBlockSize = 16;         // written last, so a cut download never runs
    static constexpr qint32 kMainPassStart = 0x4010;
    static constexpr qint32 kIdentificationAddress = 0x4100;
    static constexpr qint32 kIdentificationLength = 17;
    static constexpr char kErased = '\xFF';

    FirmwareImage();

    void erase();
    // Stores bytes from `address` on; false, storing nothing, when any of them would lie outside the image.
    bool store(qint64 address, QByteArrayView bytes);
    // The highest address whose byte is not erased; 0 when every byte is (address 0 is never examined).
    qint32 highestUsedAddress() const;
    // The zero-terminated text at 0x4100, at most 17 characters, Latin-1.
    QString identification() const;
    // `count` bytes from `address`; addresses beyond the image read as erased.
    QByteArray bytes(qint64 address, qint64 count) const;
    // Checksum of `count` bytes from `start`.
    qint32 checksum(qint32 start, qint32 count) const;

    const QByteArray& data() const { return mData; }
    QByteArray& data() { return mData; }

private:
    QByteArray mData;
};
