#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace LumoraFirmwareUpdate {

// What the loader tells about one firmware file.
struct FirmwareCandidate {
    QString fileName;
    bool valid = false;
    qint32 type = 0;  // FT_HEX or FT_BIN
    QString identification;
};

// The firmware file the folder search settled on; empty when none fits.
struct FoundFirmware {
    QString fileName;
    QString identification;
    bool found() const { return !fileName.isEmpty(); }
};

// Looks through the firmware folder for the file to offer: of the valid files for this instrument, the
// newest of each kind, and of those two the binary one unless the S-record file is newer.
class FirmwareSearch {
public:
    // The choice among files already inspected. A file is for the instrument when its identification agrees
    // with the short version in the first eight characters; an instrument without firmware takes any file
    // of the family.
    static FoundFirmware best(const QList<FirmwareCandidate>& candidates, const QString& shortVersion,
                              bool firmwareAvailable);
    // The files in `folder` matching `patterns` ("*.a20;*.fwb", whatever their case), in name order,
    // each inspected by `inspect`.
    static FoundFirmware searchFolder(const QString& folder, const QString& patterns,
                                      const QString& shortVersion, bool firmwareAvailable,
                                      const std::function<FirmwareCandidate(const QString&)>& inspect);
};

}  // namespace LumoraFirmwareUpdate
