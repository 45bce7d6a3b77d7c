#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "DatabaseRecord.h"

class CDriver;

// What the export run asks of the instrument; the driver in the product, a table of records in tests.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual QString serialNumber() = 0;
    virtual QString shortVersion() = 0;
    virtual QString deviceName() = 0;
    virtual bool has15mData() = 0;
    virtual int recordCount() = 0;
    virtual void record(int number, DatabaseRecord& r) = 0;
    virtual void removeRecord(int number) = 0;
    virtual void refresh() = 0;
    // Whether the last exchange succeeded.
    virtual bool success() = 0;
    // What identifies the instrument's database as last reported, where the instrument has such a thing
    // (firmware 2.0 and later); it changes whenever the database does.
    virtual std::optional<qint64> databaseIdentification() { return std::nullopt; }
    // Where the instrument hands out its database as a whole (firmware 2.0 and later): fetches it when it
    // changed and holds it, so that counting, reading and deleting work on that one database without asking
    // the instrument again until releaseDatabase(). `progress` hears of the fetch: bytes received and the
    // size the instrument announced. success() tells whether the database is held whole.
    virtual void pinDatabase(const std::function<void(qint64 received, qint64 announced)>& progress) {
        (void)progress;
    }
    virtual void releaseDatabase() {}
    // Asks the instrument for its database's identification now (one exchange); none where it has no such
    // thing or did not tell.
    virtual std::optional<qint64> queryDatabaseIdentification() { return std::nullopt; }
    // A record's series header time and 15 m flag, where the instrument keeps them (firmware 2.0 and later).
    virtual QDateTime seriesTime(int) { return {}; }
    virtual std::optional<bool> is15m(int) { return std::nullopt; }
};

class DriverExportSource final : public ExportSource {
public:
    explicit DriverExportSource(CDriver& driver) : mDriver(driver) {}
    QString serialNumber() override;
    QString shortVersion() override;
    QString deviceName() override;
    bool has15mData() override;
    int recordCount() override;
    void record(int number, DatabaseRecord& r) override;
    void removeRecord(int number) override;
    void refresh() override;
    bool success() override;
    std::optional<qint64> databaseIdentification() override;
    void pinDatabase(const std::function<void(qint64 received, qint64 announced)>& progress) override;
    void releaseDatabase() override;
    std::optional<qint64> queryDatabaseIdentification() override;
    QDateTime seriesTime(int number) override;
    std::optional<bool> is15m(int number) override;

private:
    CDriver& mDriver;
};
