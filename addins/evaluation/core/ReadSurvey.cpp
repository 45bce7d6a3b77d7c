/*
 * Copies an opened instrument's identity and its whole database into a Survey, one record per
 * driver exchange. Each record is enriched from the driver's record cache when the driver reports
 * the newer firmware.
 */
#include "ReadSurvey.h"

#include "CDriver.h"
#include "DriverTypes.h"

bool readSurvey(CDriver& driver, Survey& survey, const std::function<bool(int done, int count)>& progress) {
    survey.instrument = driver.GetDriverInfo(DRI_DEVICE_NAME);
    survey.serialNumber = driver.GetSerialNumber();
    survey.firmware = driver.GetShortVersion();
    survey.records.clear();
    const qint32 count = driver.GetDatabaseRecordCount();
    // Checked before reserving, so a failed count never sizes the list.
    if (!driver.Success()) return false;
    survey.records.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        DatabaseRecord r;
        driver.GetDatabaseRecord(i, r);
        if (!driver.Success()) return false;
        // The series header and the 15 m flag exist only in the newer firmware's cache.
        const CachedRecord* cached = driver.FirmwareV2() ? driver.cachedRecord(i) : nullptr;
        survey.records.append(
            SurveyRecord::fromDatabaseRecord(i, r, cached ? cached->SeriesTime : QDateTime(),
                                             cached ? std::optional<bool>(cached->Is15m) : std::nullopt));
        // A stop requested by the callback still returns true, and the survey keeps the records
        // read so far.
        if (progress && !progress(i + 1, count)) break;
    }
    return true;
}
