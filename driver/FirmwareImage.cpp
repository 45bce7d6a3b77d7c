/*
 * Keeps the flash contents as one byte array filled with the erased value. Stores refuse any write
 * that would leave the array, reads pad out-of-range addresses with erased bytes, and the checksum
 * is handed to CCRC over the whole array.
 */
#include "FirmwareImage.h"

#include "CCRC.h"

FirmwareImage::FirmwareImage() : mData(kSize, kErased) {}

void FirmwareImage::erase() { mData.fill(kErased, kSize); }

bool FirmwareImage::store(qint64 address, QByteArrayView bytes) {
    if (address < 0 || address + bytes.size() > kSize) return false;
    std::copy(bytes.begin(), bytes.end(), mData.begin() + address);
    return true;
}

qint32 FirmwareImage::highestUsedAddress() const {
    // Scans downward from the top and stops before address 0, so an image with data only at
    // address 0 also gives 0.
    for (qint32 a = kLastAddress; a > 0; --a)
        if (mData[a] != kErased) return a;
    return 0;
}

QString FirmwareImage::identification() const {
    QByteArray text;
    for (qint32 i = 0; i < kIdentificationLength; ++i) {
        const char c = mData[kIdentificationAddress + i];
        if (c == '\0') break;
        text.append(c);
    }
    return QString::fromLatin1(text);
}

QByteArray FirmwareImage::bytes(qint64 address, qint64 count) const {
    QByteArray result(count > 0 ? count : 0, kErased);
    for (qint64 i = 0; i < result.size(); ++i) {
        const qint64 a = address + i;
        if (a >= 0 && a < kSize) result[i] = mData[a];
    }
    return result;
}

qint32 FirmwareImage::checksum(qint32 start, qint32 count) const {
    return CCRC().CalcCRC(start, count, mData);
}
