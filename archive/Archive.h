#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

#include "ArchiveConnection.h"
#include "ArchiveDownload.h"

// What `archive list` shows.
struct ArchivedInstrument {
    QString serialNumber, device, firmware;
    int measurements = 0;
};
struct ArchivedDownload {
    QString serialNumber;
    QString when;
    int recordCount = 0;
    int added = 0;
    std::optional<qint64> imageIdentification;
};
struct ArchivedSeries {
    QString serialNumber;
    QStringList texts;  // Location, Street, Remark, Operator, km, Section, Line, Direction, Typ, Standard
    QString seriesTime;
    QString first, last;  // the first and the last measurement's time
    int measurements = 0;
};

// Which archived measurements a command asks for; empty fields ask for all.
struct ArchiveFilter {
    QString serialNumber;
    QDate from, to;    // both days included
    QString location;  // the series' location, letter case aside
};

// The measurement archive on Qt SQL: one schema for SQLite and PostgreSQL, created and brought up to date
// when opened. A measurement is stored once, however often the database it came from is imported: its key is
// a digest of the serial number, the measurement time and every value. Imports run in one transaction each,
// so an import that fails leaves nothing behind, and two that run at once both arrive whole.
class Archive {
public:
    static constexpr int kSchemaVersion = 2;

    explicit Archive(ArchiveConnection connection);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Connects and creates or migrates the schema, up to `schemaVersion` (an older one only in tests).
    bool open(int schemaVersion = kSchemaVersion);
    QString lastError() const { return mError; }
    // The schema version the archive has; 0 for none.
    int storedSchemaVersion();

    ArchiveImportResult import(const ArchiveDownload& download);
    // Called inside the import's transaction just before it commits; false makes the import fail (tests).
    std::function<bool()> beforeCommit;

    QList<ArchivedInstrument> instruments();
    QList<ArchivedDownload> downloads();
    QList<ArchivedSeries> series();
    // The measurements the filter asks for, one group per instrument, by measurement time.
    QList<ArchiveDownload> measurements(const ArchiveFilter& filter);
    int measurementCount();

    QSqlDatabase database() const;
    const ArchiveConnection& connection() const { return mConnection; }

    // The key a record is stored under.
    static QString recordKey(const QString& serialNumber, const DatabaseRecord& r);
    // The measurement time as stored: the instrument's local time, sortable as text.
    static QString timeText(const QDateTime& time);

private:
    bool exec(const QString& sql);
    bool begin();
    bool commit();
    void rollback();
    bool migrate(int target);
    bool createFirstVersion();
    bool migrateToSecond();
    ArchiveImportResult importOnce(const ArchiveDownload& download);

    ArchiveConnection mConnection;
    QString mName;
    QString mError;
};
