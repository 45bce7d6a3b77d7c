#pragma once

#include "ArchiveDownload.h"
#include "ExportSource.h"

// Archived records of one instrument as the export run reads an instrument, so that an archive is exported
// by the very run and writers an instrument is. Nothing is ever deleted from the archive this way.
class ArchiveExportSource final : public ExportSource {
public:
    explicit ArchiveExportSource(const ArchiveDownload& download) : mDownload(download) {}
    QString serialNumber() override { return mDownload.serialNumber; }
    QString shortVersion() override { return mDownload.firmware; }
    QString deviceName() override { return mDownload.device; }
    bool has15mData() override;
    int recordCount() override { return static_cast<int>(mDownload.records.size()); }
    void record(int number, DatabaseRecord& r) override { r = mDownload.records.value(number).record; }
    void removeRecord(int) override {}
    void refresh() override {}
    bool success() override { return true; }

private:
    const ArchiveDownload& mDownload;
};
