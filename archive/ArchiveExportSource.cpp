#include "ArchiveExportSource.h"

// The 15 m column is there when any archived record has a 15 m value.
bool ArchiveExportSource::has15mData() {
    for (const ArchiveRecord& a : mDownload.records)
        if (a.is15m.value_or(false) || !a.record.RL15m.trimmed().isEmpty()) return true;
    return false;
}
