#pragma once

#include <functional>

#include "ArchiveConnection.h"
#include "ArchiveDownload.h"

// The copy an export keeps in the archive: records are added as they are read, and `keep` stores them all in
// one transaction before anything may be deleted from the instrument.
class ArchiveCopy {
public:
    explicit ArchiveCopy(ArchiveConnection connection) : mConnection(std::move(connection)) {}

    // The instrument's identity; the records come with add().
    ArchiveDownload download;
    void add(const ArchiveRecord& record) { download.records.append(record); }
    // Passed on to the archive (tests).
    std::function<bool()> beforeCommit;

    // Opens the archive and imports the download; false with the reason in `error`.
    bool keep(QString& error);
    const ArchiveImportResult& result() const { return mResult; }
    const ArchiveConnection& connection() const { return mConnection; }

private:
    ArchiveConnection mConnection;
    ArchiveImportResult mResult;
};
