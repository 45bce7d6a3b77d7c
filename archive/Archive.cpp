/*
 * Keeps measurement downloads from instruments in an SQL archive, either an SQLite file or a
 * PostgreSQL server, reached through one named Qt connection per Archive object. open must succeed
 * before anything else: it adds and configures the connection, then migrate creates or upgrades
 * the schema inside one transaction. import writes one download's instrument, series, download and
 * measurement rows in a single transaction. Every row is identified by a SHA-256 digest of its
 * fields, and inserts use ON CONFLICT, so importing the same data again adds nothing. Failures
 * leave their text in mError, and the reading methods turn rows back into lists or grouped
 * downloads.
 */
#include "Archive.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "PositionText.h"

namespace {

// Qt keeps connections in a global registry by name, so each Archive takes the next number here:
// the first is lumora-archive-0, then 1, and so on. The counter is atomic so that objects built on
// different threads never share a name.
QAtomicInteger<int> connectionCounter;

// Zero-padded and of fixed width, so comparing these texts orders them by time; measured_at and
// series_time rely on this for the index, MIN/MAX and ORDER BY.
const QLatin1String kTimeFormat("yyyy-MM-dd HH:mm:ss.zzz");

// Nine significant digits give the same text for the same float each time, which keeps record keys
// stable; for example 123.5 becomes "123.5".
QString numberText(double v) { return QString::number(v, 'g', 9); }

// The ten texts that identify a series, in the same order as the series table's columns; both the
// series key and the insert in importOnce bind them in this order.
QStringList seriesTexts(const DatabaseRecord& r) {
    return {r.Location, r.Street, r.Remark,    r.Operator, r.km,
            r.Section,  r.Line,   r.Direction, r.Typ,      r.Standard};
}

// The unit separator between parts keeps ["ab","c"] and ["a","bc"] apart; the result is 64 hex
// characters.
QString digest(const QStringList& parts) {
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A missing value is bound as a NULL typed as double, not as an untyped variant.
QVariant nullable(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// A text never goes in as NULL: the columns hold what the instrument sent, and it sent nothing.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

QString lastErrorOf(const QSqlQuery& q) { return q.lastError().text(); }

}  // namespace

// Only names the connection; nothing is connected until open.
Archive::Archive(ArchiveConnection connection)
    : mConnection(std::move(connection)),
      mName(QStringLiteral("lumora-archive-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

// The inner scope destroys the QSqlDatabase handle before removeDatabase, which otherwise reports
// that the connection is still in use.
Archive::~Archive() {
    {
        QSqlDatabase db = QSqlDatabase::database(mName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(mName);
}

// Looks the connection up by name without opening it; before open this is an invalid handle.
QSqlDatabase Archive::database() const { return QSqlDatabase::database(mName, false); }

QString Archive::timeText(const QDateTime& time) { return time.toString(kTimeFormat); }

// Any difference in time, values, series texts or the fourteen further text fields gives a
// different key. The same record arriving in two downloads therefore maps to one measurement row.
// The series time and is15m are not part of it.
QString Archive::recordKey(const QString& serialNumber, const DatabaseRecord& r) {
    QStringList parts{serialNumber, timeText(r.DateTime), numberText(r.Qd), numberText(r.RL),
                      QString::number(r.AverageCounter)};
    parts += seriesTexts(r);
    parts += {r.GPSB,       r.GPSL, r.tempC, r.rH,   r.Color, r.RL15m, r.Angle,
              r.CalibColor, r.aux1, r.aux2,  r.aux3, r.aux4,  r.aux5,  r.aux6};
    return digest(parts);
}

// Runs an unprepared statement and, on failure, keeps the driver's message in mError.
bool Archive::exec(const QString& sql) {
    QSqlQuery q(database());
    if (q.exec(sql)) return true;
    mError = lastErrorOf(q);
    return false;
}

// The whole transaction holds the write lock from its start on SQLite: a reader that later wants to write
// could otherwise meet another writer with no way to wait for it.
bool Archive::begin() {
    if (mConnection.kind == ArchiveConnection::Kind::SQLite) return exec(QStringLiteral("BEGIN IMMEDIATE"));
    return exec(QStringLiteral("BEGIN"));
}

bool Archive::commit() { return exec(QStringLiteral("COMMIT")); }

// Its own result is ignored and mError is left alone, so the error that led to the rollback is the
// one reported.
void Archive::rollback() {
    QSqlQuery q(database());
    q.exec(QStringLiteral("ROLLBACK"));
}

// Fails early when the driver cannot be loaded. For SQLite the parent folder is created first;
// mkpath also succeeds when the folder already exists.
bool Archive::open(int schemaVersion) {
    QSqlDatabase db = QSqlDatabase::addDatabase(mConnection.driverName(), mName);
    if (!db.isValid()) {
        mError = QStringLiteral("the database driver %1 is not installed").arg(mConnection.driverName());
        return false;
    }
    if (mConnection.kind == ArchiveConnection::Kind::SQLite) {
        const QFileInfo file(mConnection.path);
        if (!QDir().mkpath(file.absolutePath())) {
            mError = QStringLiteral("cannot create the folder %1").arg(file.absolutePath());
            return false;
        }
        db.setDatabaseName(file.absoluteFilePath());
        // Another import holds the archive for as long as its transaction runs; wait for it.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=120000"));
    } else {
        db.setDatabaseName(mConnection.database);
        if (!mConnection.host.isEmpty()) db.setHostName(mConnection.host);
        // A port of zero or less leaves the driver's default.
        if (mConnection.port > 0) db.setPort(mConnection.port);
        if (!mConnection.user.isEmpty()) db.setUserName(mConnection.user);
        if (!mConnection.password.isEmpty()) db.setPassword(mConnection.password);
    }
    if (!db.open()) {
        mError = db.lastError().text();
        return false;
    }
    if (mConnection.kind == ArchiveConnection::Kind::SQLite &&
        !exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    // The server's notices ("already exists, skipping") are no news to the operator.
    if (mConnection.kind == ArchiveConnection::Kind::PostgreSQL &&
        !exec(QStringLiteral("SET client_min_messages = warning")))
        return false;
    return migrate(schemaVersion);
}

// Returns 0 both for an empty schema_version table and for a failed query; migrate treats 0 as a
// new archive.
int Archive::storedSchemaVersion() {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next()) return 0;
    return q.value(0).toInt();
}

// The whole upgrade runs in one transaction, so a failure leaves no half-built schema. Worked
// case: stored 1 and target 2 runs migrateToSecond and writes 2. A stored 2 with target 1 is kept
// as 2, since only kSchemaVersion is checked.
bool Archive::migrate(int target) {
    if (!begin()) return false;
    // Two programs opening a new archive at once must not both create it.
    if (mConnection.kind == ArchiveConnection::Kind::PostgreSQL &&
        !exec(QStringLiteral("SELECT pg_advisory_xact_lock(2020)"))) {
        rollback();
        return false;
    }
    // The steps run in a lambda so that every early return reaches the single rollback below.
    const bool ok = [&] {
        if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")))
            return false;
        int version = storedSchemaVersion();
        if (version > kSchemaVersion) {
            mError = QStringLiteral("the archive's schema (version %1) is newer than this program's (%2)")
                         .arg(version)
                         .arg(kSchemaVersion);
            return false;
        }
        if (version == 0) {
            if (!createFirstVersion()) return false;
            version = 1;
        }
        if (version < 2 && target >= 2) {
            if (!migrateToSecond()) return false;
            version = 2;
        }
        // schema_version holds the one row inserted by createFirstVersion, so this UPDATE needs no
        // WHERE.
        QSqlQuery q(database());
        q.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
        q.addBindValue(version);
        if (!q.exec()) {
            mError = lastErrorOf(q);
            return false;
        }
        return true;
    }();
    if (!ok) {
        rollback();
        return false;
    }
    return commit();
}

// On SQLite, INTEGER PRIMARY KEY numbers rows by itself; on PostgreSQL, BIGSERIAL does. Text
// columns are NOT NULL because text() never binds NULL. is_15m and image_identification may be
// NULL.
bool Archive::createFirstVersion() {
    const QString id = mConnection.kind == ArchiveConnection::Kind::SQLite
                           ? QStringLiteral("INTEGER PRIMARY KEY")
                           : QStringLiteral("BIGSERIAL PRIMARY KEY");
    const QStringList statements{
        QStringLiteral("INSERT INTO schema_version (version) VALUES (1)"),
        QStringLiteral("CREATE TABLE instruments (id %1, serial_number TEXT NOT NULL UNIQUE, device TEXT NOT "
                       "NULL, firmware TEXT NOT NULL)")
            .arg(id),
        QStringLiteral(
            "CREATE TABLE downloads (id %1, download_key TEXT NOT NULL UNIQUE, instrument_id BIGINT "
            "NOT NULL REFERENCES instruments(id), downloaded_at TEXT NOT NULL, record_count INTEGER "
            "NOT NULL, added INTEGER NOT NULL, image_identification BIGINT)")
            .arg(id),
        QStringLiteral(
            "CREATE TABLE series (id %1, series_key TEXT NOT NULL UNIQUE, instrument_id BIGINT NOT "
            "NULL REFERENCES instruments(id), location TEXT NOT NULL, street TEXT NOT NULL, remark "
            "TEXT NOT NULL, operator_name TEXT NOT NULL, km TEXT NOT NULL, section_name TEXT NOT "
            "NULL, line_name TEXT NOT NULL, direction TEXT NOT NULL, marking_type TEXT NOT NULL, "
            "standard_name TEXT NOT NULL, series_time TEXT NOT NULL)")
            .arg(id),
        QStringLiteral(
            "CREATE TABLE measurements (id %1, record_key TEXT NOT NULL UNIQUE, series_id BIGINT NOT "
            "NULL REFERENCES series(id), download_id BIGINT NOT NULL REFERENCES downloads(id), "
            "measured_at TEXT NOT NULL, qd DOUBLE PRECISION NOT NULL, rl DOUBLE PRECISION NOT NULL, "
            "average_counter INTEGER NOT NULL, is_15m INTEGER, gpsb TEXT NOT NULL, gpsl TEXT NOT "
            "NULL, temp_c TEXT NOT NULL, rh TEXT NOT NULL, color TEXT NOT NULL, rl15m TEXT NOT NULL, "
            "angle TEXT NOT NULL, calib_color TEXT NOT NULL, aux1 TEXT NOT NULL, aux2 TEXT NOT NULL, "
            "aux3 TEXT NOT NULL, aux4 TEXT NOT NULL, aux5 TEXT NOT NULL, aux6 TEXT NOT NULL)")
            .arg(id),
    };
    // Stops at the first failing statement; migrate then rolls the transaction back.
    for (const QString& s : statements)
        if (!exec(s)) return false;
    return true;
}

// The second version keeps positions as numbers, so that maps and distances need no parsing, and finds
// measurements by time quickly.
bool Archive::migrateToSecond() {
    // The new columns allow NULL, which stands for a record without a usable position.
    if (!exec(QStringLiteral("ALTER TABLE measurements ADD COLUMN latitude DOUBLE PRECISION")) ||
        !exec(QStringLiteral("ALTER TABLE measurements ADD COLUMN longitude DOUBLE PRECISION")) ||
        !exec(QStringLiteral("CREATE INDEX measurements_time ON measurements (measured_at)")))
        return false;
    // Positions are collected first and the read is finished before any update, so no result set
    // stays open on the table being written.
    QSqlQuery read(database());
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT id, gpsb, gpsl FROM measurements"))) {
        mError = lastErrorOf(read);
        return false;
    }
    QList<std::tuple<qint64, double, double>> positions;
    while (read.next()) {
        const auto latitude = coordinateDegrees(read.value(1).toString(), 90);
        const auto longitude = coordinateDegrees(read.value(2).toString(), 180);
        // A pair that is 0 on both axes counts as no position, the same rule importOnce applies.
        // Latitude 0 with longitude 8 is kept.
        if (latitude && longitude && (*latitude != 0 || *longitude != 0))
            positions.append({read.value(0).toLongLong(), *latitude, *longitude});
    }
    read.finish();
    QSqlQuery write(database());
    write.prepare(QStringLiteral("UPDATE measurements SET latitude = ?, longitude = ? WHERE id = ?"));
    for (const auto& [id, latitude, longitude] : positions) {
        write.bindValue(0, latitude);
        write.bindValue(1, longitude);
        write.bindValue(2, id);
        if (!write.exec()) {
            mError = lastErrorOf(write);
            return false;
        }
    }
    return true;
}

// At most three attempts. Only a failure whose message contains "deadlock" is retried, and each
// failed attempt has already rolled back, so a retry starts clean.
ArchiveImportResult Archive::import(const ArchiveDownload& download) {
    // PostgreSQL may end one of two crossing transactions to break a deadlock; the other has then gone
    // through and a second try finds its records.
    ArchiveImportResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = importOnce(download);
        if (result.ok || !mError.contains(QLatin1String("deadlock"))) break;
    }
    return result;
}

// Deleted records are skipped. The series key digests the serial number, series time and series
// texts. The download key digests the serial number with the sorted record keys, so the same
// records in any order give the same download. Importing an identical download again finds every
// row present and adds 0.
ArchiveImportResult Archive::importOnce(const ArchiveDownload& download) {
    ArchiveImportResult result;
    const QSqlDatabase db = database();
    if (!db.isOpen()) {
        result.error = mError = QStringLiteral("the archive is not open");
        return result;
    }
    // Keys in one order for every import, so that two at once take their locks in the same order.
    struct Row {
        QString key, seriesKey;
        const ArchiveRecord* record;
    };
    QList<Row> rows;
    // A QMap walks its series in key order for the same lock-order reason. Records sharing a key
    // carry the same series values, so keeping the last one loses nothing.
    QMap<QString, const ArchiveRecord*> seriesByKey;
    for (const ArchiveRecord& a : download.records) {
        if (a.record.Deleted) continue;
        QStringList seriesParts{download.serialNumber, timeText(a.seriesTime)};
        seriesParts += seriesTexts(a.record);
        const QString seriesKey = digest(seriesParts);
        rows.append({recordKey(download.serialNumber, a.record), seriesKey, &a});
        seriesByKey.insert(seriesKey, &a);
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    QStringList keys;
    for (const Row& r : rows) keys << r.key;
    const QString downloadKey = digest(QStringList{download.serialNumber} + keys);

    // With a null query, mError has already been set by begin, exec or the caller.
    auto fail = [&](const QSqlQuery* q) {
        if (q) mError = lastErrorOf(*q);
        result.error = mError;
        rollback();
        return result;
    };
    if (!begin()) return fail(nullptr);

    QSqlQuery q(db);
    // The upsert keeps device and firmware at the latest import's values. The id is then read back
    // by serial number, which works whether the row was just inserted or already there.
    q.prepare(
        QStringLiteral("INSERT INTO instruments (serial_number, device, firmware) VALUES (?, ?, ?) ON "
                       "CONFLICT (serial_number) DO UPDATE SET device = excluded.device, firmware = "
                       "excluded.firmware"));
    q.addBindValue(text(download.serialNumber));
    q.addBindValue(text(download.device));
    q.addBindValue(text(download.firmware));
    if (!q.exec()) return fail(&q);
    q.prepare(QStringLiteral("SELECT id FROM instruments WHERE serial_number = ?"));
    q.addBindValue(text(download.serialNumber));
    if (!q.exec() || !q.next()) return fail(&q);
    const qint64 instrument = q.value(0).toLongLong();

    QHash<QString, qint64> seriesIds;
    QSqlQuery insertSeries(db);
    insertSeries.prepare(QStringLiteral(
        "INSERT INTO series (series_key, instrument_id, location, street, remark, operator_name, km, "
        "section_name, line_name, direction, marking_type, standard_name, series_time) VALUES (?, ?, ?, ?, "
        "?, "
        "?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (series_key) DO NOTHING"));
    // The id is read back by key whether the series is new or already archived. finish releases
    // the result before the next loop binds again.
    QSqlQuery findSeries(db);
    findSeries.prepare(QStringLiteral("SELECT id FROM series WHERE series_key = ?"));
    for (auto it = seriesByKey.cbegin(); it != seriesByKey.cend(); ++it) {
        insertSeries.addBindValue(it.key());
        insertSeries.addBindValue(instrument);
        for (const QString& t : seriesTexts(it.value()->record)) insertSeries.addBindValue(text(t));
        insertSeries.addBindValue(text(timeText(it.value()->seriesTime)));
        if (!insertSeries.exec()) return fail(&insertSeries);
        findSeries.addBindValue(it.key());
        if (!findSeries.exec() || !findSeries.next()) return fail(&findSeries);
        seriesIds.insert(it.key(), findSeries.value(0).toLongLong());
        findSeries.finish();
    }

    // added starts at 0 and grows once the measurements are counted. If the key already exists,
    // the first import's row, including downloaded_at, is kept.
    q.prepare(
        QStringLiteral("INSERT INTO downloads (download_key, instrument_id, downloaded_at, record_count, "
                       "added, image_identification) VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT (download_key) "
                       "DO NOTHING"));
    q.addBindValue(downloadKey);
    q.addBindValue(instrument);
    q.addBindValue(text(download.when.toString(Qt::ISODate)));
    q.addBindValue(static_cast<int>(rows.size()));
    q.addBindValue(download.imageIdentification ? QVariant(*download.imageIdentification)
                                                : QVariant(QMetaType(QMetaType::LongLong)));
    if (!q.exec()) return fail(&q);
    q.prepare(QStringLiteral("SELECT id FROM downloads WHERE download_key = ?"));
    q.addBindValue(downloadKey);
    if (!q.exec() || !q.next()) return fail(&q);
    const qint64 downloadId = q.value(0).toLongLong();
    q.finish();

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO measurements (record_key, series_id, download_id, measured_at, qd, rl, average_counter, "
        "is_15m, gpsb, gpsl, temp_c, rh, color, rl15m, angle, calib_color, aux1, aux2, aux3, aux4, aux5, "
        "aux6, "
        "latitude, longitude) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?) "
        "ON CONFLICT (record_key) DO NOTHING"));
    // The values are bound by position and must follow the column list: 24 values for 24
    // placeholders. A record that is already archived inserts nothing and counts as present, and
    // it stays linked to the download that first brought it.
    for (const Row& row : rows) {
        const DatabaseRecord& r = row.record->record;
        const std::optional<double> latitude = coordinateDegrees(r.GPSB, 90);
        const std::optional<double> longitude = coordinateDegrees(r.GPSL, 180);
        // Positions are stored only when both coordinates parse and they are not both 0.
        const bool located = latitude && longitude && (*latitude != 0 || *longitude != 0);
        int i = 0;
        for (const QVariant& v :
             {QVariant(row.key),
              QVariant(seriesIds.value(row.seriesKey)),
              QVariant(downloadId),
              text(timeText(r.DateTime)),
              QVariant(double(r.Qd)),
              QVariant(double(r.RL)),
              QVariant(r.AverageCounter),
              row.record->is15m ? QVariant(int(*row.record->is15m)) : QVariant(QMetaType(QMetaType::Int)),
              text(r.GPSB),
              text(r.GPSL),
              text(r.tempC),
              text(r.rH),
              text(r.Color),
              text(r.RL15m),
              text(r.Angle),
              text(r.CalibColor),
              text(r.aux1),
              text(r.aux2),
              text(r.aux3),
              text(r.aux4),
              text(r.aux5),
              text(r.aux6),
              nullable(located ? latitude : std::nullopt),
              nullable(located ? longitude : std::nullopt)})
            insert.bindValue(i++, v);
        if (!insert.exec()) return fail(&insert);
        if (insert.numRowsAffected() > 0)
            ++result.added;
        else
            ++result.present;
    }
    // The existing count is increased rather than replaced, so a row reached through an earlier
    // download keeps its total.
    if (result.added > 0) {
        q.prepare(QStringLiteral("UPDATE downloads SET added = added + ? WHERE id = ?"));
        q.addBindValue(result.added);
        q.addBindValue(downloadId);
        if (!q.exec()) return fail(&q);
    }
    // An optional hook can refuse the transaction; it is then rolled back with a fixed message.
    if (beforeCommit && !beforeCommit()) {
        mError = QStringLiteral("the archive refused the transaction");
        return fail(nullptr);
    }
    if (!commit()) return fail(nullptr);
    result.ok = true;
    return result;
}

// Returns -1 on failure, so an empty archive's 0 stays distinct.
int Archive::measurementCount() {
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM measurements")) || !q.next()) return -1;
    return q.value(0).toInt();
}

// The exec result is not checked; a failure yields an empty list and leaves mError as it was. The
// count runs through series, because measurements have no direct link to instruments.
QList<ArchivedInstrument> Archive::instruments() {
    QList<ArchivedInstrument> list;
    QSqlQuery q(database());
    q.exec(
        QStringLiteral("SELECT i.serial_number, i.device, i.firmware, (SELECT COUNT(*) FROM measurements m "
                       "JOIN series s ON m.series_id = s.id WHERE s.instrument_id = i.id) FROM instruments i "
                       "ORDER BY i.serial_number"));
    while (q.next())
        list.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return list;
}

// A NULL image identification stays nullopt rather than becoming 0.
QList<ArchivedDownload> Archive::downloads() {
    QList<ArchivedDownload> list;
    QSqlQuery q(database());
    q.exec(
        QStringLiteral("SELECT i.serial_number, d.downloaded_at, d.record_count, d.added, "
                       "d.image_identification FROM downloads d JOIN instruments i ON d.instrument_id = i.id "
                       "ORDER BY d.downloaded_at, d.id"));
    while (q.next()) {
        ArchivedDownload d{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                           q.value(3).toInt(), std::nullopt};
        if (!q.value(4).isNull()) d.imageIdentification = q.value(4).toLongLong();
        list.append(d);
    }
    return list;
}

// The inner join with measurements drops series that have none. first and last come from MIN/MAX
// over the fixed-width time text. Columns 1 to 10 are the series texts and 11 is series_time.
QList<ArchivedSeries> Archive::series() {
    QList<ArchivedSeries> list;
    QSqlQuery q(database());
    q.exec(QStringLiteral(
        "SELECT i.serial_number, s.location, s.street, s.remark, s.operator_name, s.km, s.section_name, "
        "s.line_name, s.direction, s.marking_type, s.standard_name, s.series_time, MIN(m.measured_at), "
        "MAX(m.measured_at), COUNT(m.id) FROM series s JOIN instruments i ON s.instrument_id = i.id JOIN "
        "measurements m ON m.series_id = s.id GROUP BY i.serial_number, s.id, s.location, s.street, "
        "s.remark, "
        "s.operator_name, s.km, s.section_name, s.line_name, s.direction, s.marking_type, s.standard_name, "
        "s.series_time ORDER BY MIN(m.measured_at), s.id"));
    while (q.next()) {
        ArchivedSeries s;
        s.serialNumber = q.value(0).toString();
        for (int i = 1; i <= 10; ++i) s.texts << q.value(i).toString();
        s.seriesTime = q.value(11).toString();
        s.first = q.value(12).toString();
        s.last = q.value(13).toString();
        s.measurements = q.value(14).toInt();
        list.append(s);
    }
    return list;
}

// Each set filter field adds one condition with a bound value. "to" uses less than the following
// day, so the whole last day is included. Location is compared without regard to case. On failure
// an empty list is returned and mError is set.
QList<ArchiveDownload> Archive::measurements(const ArchiveFilter& filter) {
    QString sql = QStringLiteral(
        "SELECT i.serial_number, i.device, i.firmware, s.location, s.street, s.remark, s.operator_name, "
        "s.km, "
        "s.section_name, s.line_name, s.direction, s.marking_type, s.standard_name, s.series_time, "
        "m.measured_at, "
        "m.qd, m.rl, m.average_counter, m.is_15m, m.gpsb, m.gpsl, m.temp_c, m.rh, m.color, m.rl15m, m.angle, "
        "m.calib_color, m.aux1, m.aux2, m.aux3, m.aux4, m.aux5, m.aux6 FROM measurements m JOIN series s ON "
        "m.series_id = s.id JOIN instruments i ON s.instrument_id = i.id WHERE 1 = 1");
    QVariantList values;
    if (!filter.serialNumber.isEmpty()) {
        sql += QStringLiteral(" AND i.serial_number = ?");
        values << filter.serialNumber;
    }
    if (filter.from.isValid()) {
        sql += QStringLiteral(" AND m.measured_at >= ?");
        values << filter.from.toString(Qt::ISODate);
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" AND m.measured_at < ?");
        values << filter.to.addDays(1).toString(Qt::ISODate);
    }
    if (!filter.location.isEmpty()) {
        sql += QStringLiteral(" AND LOWER(s.location) = LOWER(?)");
        values << filter.location;
    }
    sql += QStringLiteral(" ORDER BY i.serial_number, m.measured_at, m.id");
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values) q.addBindValue(v);
    QList<ArchiveDownload> groups;
    if (!q.exec()) {
        mError = lastErrorOf(q);
        return groups;
    }
    // Rows are ordered by serial number, so each instrument forms one run. A new group starts at
    // each change of serial and takes device and firmware from its first row.
    while (q.next()) {
        const QString serial = q.value(0).toString();
        if (groups.isEmpty() || groups.last().serialNumber != serial) {
            ArchiveDownload g;
            g.serialNumber = serial;
            g.device = q.value(1).toString();
            g.firmware = q.value(2).toString();
            groups.append(g);
        }
        ArchiveRecord a;
        DatabaseRecord& r = a.record;
        // These pointers map result columns 3 to 12, and later 19 to 32, onto the record's fields
        // in SELECT order.
        QString* texts[] = {&r.Location, &r.Street, &r.Remark,    &r.Operator, &r.km,
                            &r.Section,  &r.Line,   &r.Direction, &r.Typ,      &r.Standard};
        for (int i = 0; i < 10; ++i) *texts[i] = q.value(3 + i).toString();
        a.seriesTime = QDateTime::fromString(q.value(13).toString(), kTimeFormat);
        r.DateTime = QDateTime::fromString(q.value(14).toString(), kTimeFormat);
        r.Qd = q.value(15).toFloat();
        r.RL = q.value(16).toFloat();
        r.AverageCounter = q.value(17).toInt();
        // A NULL is_15m leaves the optional empty; any nonzero value reads as true.
        if (!q.value(18).isNull()) a.is15m = q.value(18).toInt() != 0;
        QString* fields[] = {&r.GPSB,       &r.GPSL, &r.tempC, &r.rH,   &r.Color, &r.RL15m, &r.Angle,
                             &r.CalibColor, &r.aux1, &r.aux2,  &r.aux3, &r.aux4,  &r.aux5,  &r.aux6};
        for (int i = 0; i < 14; ++i) *fields[i] = q.value(19 + i).toString();
        groups.last().records.append(a);
    }
    return groups;
}
