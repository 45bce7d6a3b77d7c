#pragma once

#include "ExportSource.h"

namespace LumoraDataExport {

// The driver as the export run sees it, with a way to end the run: once stopped, every exchange counts as
// failed, so the run ends at its next check and deletes nothing.
class StoppableExportSource final : public ExportSource {
public:
    explicit StoppableExportSource(ExportSource& source) : mSource(source) {}

    void stop() { mStopped = true; }
    bool stopped() const { return mStopped; }

    QString serialNumber() override { return mSource.serialNumber(); }
    QString shortVersion() override { return mSource.shortVersion(); }
    QString deviceName() override { return mSource.deviceName(); }
    bool has15mData() override { return mSource.has15mData(); }
    int recordCount() override { return mStopped ? 0 : mSource.recordCount(); }
    void record(int number, DatabaseRecord& r) override {
        if (!mStopped) mSource.record(number, r);
    }
    void removeRecord(int number) override {
        if (!mStopped) mSource.removeRecord(number);
    }
    void refresh() override {
        if (!mStopped) mSource.refresh();
    }
    bool success() override { return !mStopped && mSource.success(); }
    std::optional<qint64> databaseIdentification() override { return mSource.databaseIdentification(); }
    void pinDatabase(const std::function<void(qint64, qint64)>& progress) override {
        if (!mStopped) mSource.pinDatabase(progress);
    }
    void releaseDatabase() override { mSource.releaseDatabase(); }
    std::optional<qint64> queryDatabaseIdentification() override {
        if (mStopped) return std::nullopt;
        return mSource.queryDatabaseIdentification();
    }

private:
    ExportSource& mSource;
    bool mStopped = false;
};

}  // namespace LumoraDataExport
