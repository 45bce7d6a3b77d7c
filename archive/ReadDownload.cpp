/*
 * Reads an opened instrument through the driver into an ArchiveDownload: first its identity, then
 * each record in turn. On the newer firmware, archiveRecord adds the series time and the 15 m flag
 * from the driver's record cache. readDownload stops at the first failed exchange and leaves the
 * records read so far in the download.
 */
#include "ReadDownload.h"

#include "CDriver.h"
#include "DriverTypes.h"

ArchiveRecord archiveRecord(CDriver& driver, int number, const DatabaseRecord& r) {
    // On older firmware, or with no cache entry, seriesTime stays invalid and is15m stays empty.
    ArchiveRecord a{r, {}, std::nullopt};
    // The series header and the 15 m flag exist only in the newer firmware's cache.
    if (const CachedRecord* cached = driver.FirmwareV2() ? driver.cachedRecord(number) : nullptr) {
        a.seriesTime = cached->SeriesTime;
        a.is15m = cached->Is15m;
    }
    return a;
}

void readIdentity(CDriver& driver, ArchiveDownload& download) {
    download.serialNumber = driver.GetSerialNumber();
    download.firmware = driver.GetShortVersion();
    download.device = driver.GetDriverInfo(DRI_DEVICE_NAME);
    if (driver.FirmwareV2()) download.imageIdentification = driver.cachedIdentification();
}

bool readDownload(CDriver& driver, ArchiveDownload& download, const std::function<void(int, int)>& progress) {
    readIdentity(driver, download);
    // Clearing first makes a reused download hold only what this read returns.
    download.records.clear();
    const qint32 count = driver.GetDatabaseRecordCount();
    // A failed count returns false before anything is appended.
    if (!driver.Success()) return false;
    download.records.reserve(count);
    if (progress) progress(0, count);
    for (qint32 i = 0; i < count; ++i) {
        DatabaseRecord r;
        driver.GetDatabaseRecord(i, r);
        if (!driver.Success()) return false;
        download.records.append(archiveRecord(driver, i, r));
        if (progress) progress(i + 1, count);
    }
    // The identification as the download left it.
    if (driver.FirmwareV2()) download.imageIdentification = driver.cachedIdentification();
    return true;
}
