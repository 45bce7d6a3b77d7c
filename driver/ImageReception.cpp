#include "ImageReception.h"

ImageReception::ImageReception(QString headerText, std::optional<qint32> announcedSize)
    : mHeaderText(std::move(headerText)), mAnnouncedSize(announcedSize) {}

bool ImageReception::feed(QStringView line) {
    if (mEnded) return false;
    const int status = ParseSRecordLine(line, mImage, mHeaderText);
    if (status == SREC_NOT_A_RECORD) {
        mEnded = true;
        mComplete = !line.isEmpty();
        return false;
    }
    // A garbled or lost line leaves a hole that would decode as the end of the image; the data lines come in
    // address order from 0.
    const QChar type = line.size() > 1 ? line[1] : QChar();
    // Record counts and 32-bit end records carry no image bytes; skipping them loses nothing.
    const bool harmless = status == SREC_TYPE_NOT_ACCEPTED &&
                          (type == QLatin1Char('5') || type == QLatin1Char('6') || type == QLatin1Char('7'));
    if (status != SREC_OK && !harmless) mDamaged = true;
    if (status == SREC_OK && (type == QLatin1Char('1') || type == QLatin1Char('2'))) {
        if (HexValue(line.mid(4, type == QLatin1Char('2') ? 6 : 4)) != mNextAddress) mDamaged = true;
        mNextAddress = static_cast<quint32>(mImage.usedSize());
    }
    return true;
}

bool ImageReception::intact() const {
    return mComplete && !mDamaged && (!mAnnouncedSize || mImage.usedSize() == *mAnnouncedSize);
}
