/*
 * Passes the export's questions through to the driver, one for one. Values from the driver's
 * record cache (identification, series time, 15m flag) come back only when FirmwareV2 holds, and
 * are empty otherwise. pinDatabase relays the driver's database image progress to the caller only
 * while the pin call runs.
 */
#include <QScopeGuard>

#include "CDriver.h"
#include "ExportSource.h"

QString DriverExportSource::serialNumber() { return mDriver.GetSerialNumber(); }
QString DriverExportSource::shortVersion() { return mDriver.GetShortVersion(); }
QString DriverExportSource::deviceName() { return mDriver.GetDriverInfo(DRI_DEVICE_NAME); }
bool DriverExportSource::has15mData() { return mDriver.G15mV2(); }
int DriverExportSource::recordCount() { return mDriver.GetDatabaseRecordCount(); }
void DriverExportSource::record(int number, DatabaseRecord& r) { mDriver.GetDatabaseRecord(number, r); }
void DriverExportSource::removeRecord(int number) { mDriver.RemoveDatabaseRecord(number, false); }
void DriverExportSource::refresh() { mDriver.RefreshDatabase(); }
bool DriverExportSource::success() { return mDriver.Success(); }
std::optional<qint64> DriverExportSource::databaseIdentification() {
    // Without FirmwareV2 there is no cached identification.
    if (!mDriver.FirmwareV2()) return std::nullopt;
    return mDriver.cachedIdentification();
}
void DriverExportSource::pinDatabase(const std::function<void(qint64, qint64)>& progress) {
    QMetaObject::Connection connection;
    // The connection is made only when a callback is given; disconnecting an empty connection does
    // nothing.
    if (progress) connection = QObject::connect(&mDriver, &CDriver::DatabaseImageProgress, progress);
    // The guard disconnects even when PinDatabaseCache throws, so the callback is not called after
    // this method returns.
    auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
    mDriver.PinDatabaseCache();
}
void DriverExportSource::releaseDatabase() { mDriver.UnpinDatabaseCache(); }
std::optional<qint64> DriverExportSource::queryDatabaseIdentification() {
    const std::optional<qint32> identification = mDriver.QueryDatabaseIdentification();
    // The driver's qint32 is widened to the qint64 the other identification uses; an absent value
    // stays absent.
    if (!identification) return std::nullopt;
    return *identification;
}
QDateTime DriverExportSource::seriesTime(int number) {
    const CachedRecord* cached = mDriver.FirmwareV2() ? mDriver.cachedRecord(number) : nullptr;
    // Without FirmwareV2, or without a cached record, the result is an invalid QDateTime.
    return cached ? cached->SeriesTime : QDateTime();
}
std::optional<bool> DriverExportSource::is15m(int number) {
    const CachedRecord* cached = mDriver.FirmwareV2() ? mDriver.cachedRecord(number) : nullptr;
    // Empty rather than false when unknown, so a caller can tell "not 15m" from "cannot tell".
    return cached ? std::optional<bool>(cached->Is15m) : std::nullopt;
}
