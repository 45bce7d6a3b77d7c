#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "DatabaseImage.h"
#include "hrv2100_export.h"

// The database image as it arrives, fed one line at a time: checks each S-record line, keeps the bytes,
// notices holes in the addresses, and tells whether the image ended properly and arrived intact.
class HRV2100_EXPORT ImageReception {
public:
    // `headerText` is the header of the image before, kept when this one brings none; `announcedSize` is the
    // identification the instrument gave for this image, which is its size.
    explicit ImageReception(QString headerText = {}, std::optional<qint32> announcedSize = std::nullopt);

    // Takes the next line; false once a line that is no record has ended the image (the instrument's closing
    // line, or the empty line of a time-out). Lines after the end are not looked at.
    bool feed(QStringView line);

    const ImageBuffer& image() const { return mImage; }
    const QString& headerText() const { return mHeaderText; }
    // Ended by the instrument's closing line rather than by silence.
    bool complete() const { return mComplete; }
    // A line failed its check, or a data line did not start where the one before ended.
    bool damaged() const { return mDamaged; }
    // Every byte arrived: complete, nothing damaged, and the size the one announced.
    bool intact() const;

private:
    ImageBuffer mImage;
    QString mHeaderText;
    std::optional<qint32> mAnnouncedSize;
    quint32 mNextAddress = 0;
    bool mEnded = false;
    bool mComplete = false;
    bool mDamaged = false;
};
