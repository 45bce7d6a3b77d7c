#pragma once

#include <QByteArrayView>
#include <optional>

#include "hrv2100_export.h"

class FirmwareImage;
class QIODevice;

// Reads the lines of an S-record firmware file into an image. Reading ends at the first damaged line or at a
// record that does not fit the image; the load counts as good when the last data record before that end was
// stored, so damage after complete data (a trailing empty line, say) does no harm. Data records after a
// damaged line would be lost, so they make the load fail.
class HRV2100_EXPORT SRecordLoader {
public:
    // Erases the image.
    explicit SRecordLoader(FirmwareImage& image);

    // Takes the next line without its line end.
    void addLine(QByteArrayView line);
    // Nothing further can change the outcome.
    bool finished() const { return mState == State::Failed; }
    bool succeeded() const { return mState != State::Failed && mLastDataStored.value_or(false); }

    // A whole text at once; lines end with CR, LF or CR LF.
    static bool load(QByteArrayView text, FirmwareImage& image);
    // The same, read piecewise from a device and only as far as the reading goes. A read error is thrown.
    static bool load(QIODevice& device, FirmwareImage& image);

private:
    enum class State { Reading, AfterDamage, Failed };

    FirmwareImage& mImage;
    std::optional<bool> mLastDataStored;
    State mState = State::Reading;
};
