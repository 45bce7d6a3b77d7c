/*
 * Picks the firmware file to offer from a folder. searchFolder lists the files that match the
 * patterns and has a caller's function inspect each one. best keeps only valid S-record or binary
 * files meant for the instrument. It tracks the newest of each kind and prefers the binary one
 * when it is at least as new.
 */
#include "FirmwareSearch.h"

#include <QDir>

#include "FirmwareFile.h"
#include "LoaderTypes.h"
#include "WizardRules.h"

namespace LumoraFirmwareUpdate {

FoundFirmware FirmwareSearch::best(const QList<FirmwareCandidate>& candidates, const QString& shortVersion,
                                   bool firmwareAvailable) {
    // Slot 0 holds the S-record file and slot 1 the binary file; the type decides the slot.
    const FirmwareCandidate* newest[2] = {nullptr, nullptr};  // S-record, binary
    float newestVersion[2] = {0, 0};
    for (const FirmwareCandidate& c : candidates) {
        if (!c.valid || (c.type != FT_HEX && c.type != FT_BIN)) continue;
        // With firmware on board, the first eight characters of the identification must equal
        // those of the instrument's short version; without firmware, the family check alone
        // decides.
        const bool forInstrument = firmwareAvailable ? c.identification.left(8) == shortVersion.left(8)
                                                     : FirmwareFile::isForThisFamily(c.identification);
        if (!forInstrument) continue;
        const int kind = c.type == FT_BIN ? 1 : 0;
        const float version = WizardRules::versionNumber(c.identification);
        // Strictly greater: a file whose version reads as 0 is never chosen, and of two equal
        // versions the first in the list is kept.
        if (version > newestVersion[kind]) {
            newest[kind] = &c;
            newestVersion[kind] = version;
        }
    }
    const FirmwareCandidate* chosen = nullptr;
    // A tie goes to the binary file: binary 1.20 and S-record 1.20 gives the binary, binary 1.20
    // and S-record 1.30 gives the S-record.
    if (newest[1] && newestVersion[1] >= newestVersion[0])
        chosen = newest[1];
    else if (newest[0])
        chosen = newest[0];
    return chosen ? FoundFirmware{chosen->fileName, chosen->identification} : FoundFirmware{};
}

FoundFirmware FirmwareSearch::searchFolder(const QString& folder, const QString& patterns,
                                           const QString& shortVersion, bool firmwareAvailable,
                                           const std::function<FirmwareCandidate(const QString&)>& inspect) {
    const QDir dir(folder);
    // An empty folder name would otherwise be taken as the current directory.
    if (folder.isEmpty() || !dir.exists()) return {};
    const QStringList names = dir.entryList(patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts),
                                            QDir::Files | QDir::Readable, QDir::Name);
    QList<FirmwareCandidate> candidates;
    for (const QString& name : names) {
        FirmwareCandidate c = inspect(dir.filePath(name));
        // The path is set after inspection, so each candidate carries its file's path whatever the
        // inspector returned.
        c.fileName = dir.filePath(name);
        candidates << c;
    }
    return best(candidates, shortVersion, firmwareAvailable);
}

}  // namespace LumoraFirmwareUpdate
