#pragma once

#include <QString>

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

private:
    CDriver& mDriver;
};
