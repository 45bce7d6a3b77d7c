#pragma once

#include <QByteArrayView>

#include "FirmwareFileProblem.h"
#include "hrv2100_export.h"

class FirmwareImage;
class QIODevice;

// Reads the lines of an S-record firmware file into an image. The load is good only when every line up to
// a sound end record ("S7", "S8" or "S9") is sound and that end record follows the last data record: a file
// cut short, say by a download that broke off, must not pass for a whole one. Lines after the end record are
// not read, except that a data record there fails the load, since its data would be lost.
class HRV2100_EXPORT SRecordLoader {
public:
    // What a load found.
    struct Report {
        FirmwareFileProblem problem;  // none when the load is good
        qint64 lowest = -1;           // lowest and highest address a data record stored; -1 when none did
        qint64 highest = -1;
    };

    // Erases the image.
    explicit SRecordLoader(FirmwareImage& image);

    // Takes the next line without its line end.
    void addLine(QByteArrayView line);
    // Nothing further can change the outcome.
    bool finished() const { return mState == State::Failed; }
    bool succeeded() const { return report().problem.isNone(); }
    Report report() const;

    // A whole text at once; lines end with CR, LF or CR LF.
    static bool load(QByteArrayView text, FirmwareImage& image, Report* report = nullptr);
    // The same, read piecewise from a device and only as far as the reading goes. A read error is thrown.
    static bool load(QIODevice& device, FirmwareImage& image, Report* report = nullptr);

private:
    enum class State { Reading, Ended, Failed };

    void fail(FirmwareFileProblem::Kind kind, qint64 first = 0, qint64 last = 0);

    FirmwareImage& mImage;
    State mState = State::Reading;
    qint64 mLine = 0;
    Report mReport;
};
