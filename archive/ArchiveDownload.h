#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "DatabaseRecord.h"

// One record as it goes into the archive: what the instrument hands out, and what its record cache adds.
struct ArchiveRecord {
    DatabaseRecord record;
    QDateTime seriesTime;       // the series header's time; invalid where the firmware has none
    std::optional<bool> is15m;  // from the record cache where there is one
};

// One download of an instrument's database.
struct ArchiveDownload {
    QString serialNumber;
    QString device;
    QString firmware;
    QDateTime when;
    std::optional<qint64> imageIdentification;
    QList<ArchiveRecord> records;
};

// What an import did.
struct ArchiveImportResult {
    bool ok = false;
    QString error;
    int added = 0;    // measurements new to the archive
    int present = 0;  // measurements the archive held already
};
