/*
 * Tests the measurement archive on both SQLite and a PostgreSQL cluster started for the run:
 * connection texts, repeated, growing and concurrent imports, round trips with filters, migration
 * from schema version 1 and refusal of a newer schema. Records come from ArchiveFixture, fed
 * either straight to Archive::import or through an ExportRun whose onRecord fills an ArchiveCopy
 * and whose keepCopy must succeed before the instrument's records are removed. Data-driven cases
 * get their backend column from backends(), and freshArchive gives each case a database of its own
 * so no case sees another's rows. PostgreSQL rows are skipped, not failed, when the cluster did
 * not start.
 */
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "Archive.h"
#include "ArchiveCopy.h"
#include "ArchiveFixture.h"
#include "ExportRun.h"
#include "PostgresCluster.h"
#include "TextExportWriter.h"

namespace {

// An instrument as a list of records; removals are written down.
struct TableSource : ExportSource {
    // The records the export reads; record(n) copies the n-th, so n must be below records.size().
    QList<DatabaseRecord> records;
    // Indices passed to removeRecord, as text; the list of records is never shortened, so tests
    // only ask whether any removal was requested.
    QStringList removed;
    QString serialNumber() override { return QStringLiteral("352100101"); }
    QString shortVersion() override { return QStringLiteral("HRV-F2 2.03"); }
    QString deviceName() override { return QStringLiteral("HRV 2600"); }
    bool has15mData() override { return false; }
    int recordCount() override { return static_cast<int>(records.size()); }
    void record(int n, DatabaseRecord& r) override { r = records[n]; }
    void removeRecord(int n) override { removed << QString::number(n); }
    void refresh() override {}
    // Always reports success, so a failure in these cases can only come from the archive side.
    bool success() override { return true; }
};

}  // namespace

// Every case runs on the embedded SQLite file and on a throw-away PostgreSQL cluster.
class ArchiveTest : public QObject {
    Q_OBJECT

private:
    // Holds every SQLite archive and export file of the run and goes away with the test object.
    QTemporaryDir mDir;
    PostgresCluster mPostgres;
    // Set once in initTestCase; while false, freshArchive gives an empty text for PostgreSQL and
    // the cases skip.
    bool mPostgresUp = false;
    // Counter giving each fresh archive a distinct name, archive_1, archive_2 and so on, shared by
    // both backends and all cases.
    int mDatabases = 0;

    // Adds the same two rows to any data-driven case, so each case runs once per backend.
    void backends() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    // A new, empty archive on the backend; empty when that backend cannot run here.
    QString freshArchive(const QString& backend) {
        const QString name = QStringLiteral("archive_%1").arg(++mDatabases);
        if (backend == QLatin1String("sqlite"))
            return QStringLiteral("sqlite:") + mDir.filePath(name + QStringLiteral(".sqlite"));
        // A database that cannot be created also yields an empty text, which every caller turns
        // into a skip.
        if (!mPostgresUp || !mPostgres.createDatabase(name)) return {};
        return mPostgres.url(name);
    }

private slots:
    // A failed cluster start only warns, so the SQLite rows still run.
    void initTestCase() {
        QVERIFY(mDir.isValid());
        mPostgresUp = mPostgres.start();
        if (!mPostgresUp) qWarning("PostgreSQL cases are skipped: %s", qPrintable(mPostgres.errorString()));
    }
    void cleanupTestCase() { mPostgres.stop(); }

    // Each row gives a connection text, whether parse accepts it and, for accepted ones, the Qt
    // SQL driver, host and database it must yield.
    void connectionTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::newRow("sqlite") << "sqlite:/tmp/a.sqlite" << true << "QSQLITE"
                                << ""
                                << "";
        QTest::newRow("server") << "postgresql://survey@db.example:5433/roads" << true << "QPSQL"
                                << "db.example"
                                << "roads";
        // With no host in the authority part, the host comes from the host= query parameter, here
        // a socket folder.
        QTest::newRow("socket folder") << "postgresql://survey@/roads?host=/run/postgresql" << true << "QPSQL"
                                       << "/run/postgresql"
                                       << "roads";
        // A PostgreSQL text with no path names no database and is refused.
        QTest::newRow("no database") << "postgresql://survey@host" << false << ""
                                     << ""
                                     << "";
        QTest::newRow("other scheme") << "mysql://x/y" << false << ""
                                      << ""
                                      << "";
        // An SQLite text with no file after the scheme is refused.
        QTest::newRow("empty sqlite") << "sqlite:" << false << ""
                                      << ""
                                      << "";
    }
    void connectionTexts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto c = ArchiveConnection::parse(text);
        QCOMPARE(c.has_value(), valid);
        // Driver, host and database are fetched only for texts that parse; a refused row ends
        // after the has_value check.
        if (!c) return;
        QFETCH(QString, driver);
        QFETCH(QString, host);
        QFETCH(QString, database);
        QCOMPARE(c->driverName(), driver);
        QCOMPARE(c->host, host);
        QCOMPARE(c->database, database);
    }

    void defaultArchiveFollowsTheSettingsFolder() {
        // The default archive is archive.sqlite inside the folder LUMORA_SETTINGS_DIR names; the
        // variable is unset again for the cases after this one.
        qputenv("LUMORA_SETTINGS_DIR", mDir.path().toLocal8Bit());
        QCOMPARE(ArchiveConnection::defaultText(),
                 QStringLiteral("sqlite:") + mDir.filePath("archive.sqlite"));
        qunsetenv("LUMORA_SETTINGS_DIR");
    }

    void importTwiceAddsNothing_data() { backends(); }
    void importTwiceAddsNothing() {
        QFETCH(QString, backend);
        const QString url = freshArchive(backend);
        if (url.isEmpty()) QSKIP("PostgreSQL is not installed or did not start");
        Archive archive(*ArchiveConnection::parse(url));
        QVERIFY2(archive.open(), qPrintable(archive.lastError()));
        // Records 0 to 49 fall into five series of ten, hence the five series checked below.
        const ArchiveImportResult first = archive.import(archiveFixture(0, 50));
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.added, 50);
        // The repeat reports all 50 as already present, adds no measurements and leaves a single
        // download.
        const ArchiveImportResult again = archive.import(archiveFixture(0, 50));
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.added, 0);
        QCOMPARE(again.present, 50);
        QCOMPARE(archive.measurementCount(), 50);
        QCOMPARE(archive.downloads().size(), 1);
        QCOMPARE(archive.series().size(), 5);
        // A later download of the same instrument holding the old records and new ones adds only the new.
        const ArchiveImportResult later = archive.import(archiveFixture(0, 70));
        // Records 50 to 69 are new, so exactly 20 are added and the import counts as a second
        // download.
        QCOMPARE(later.added, 20);
        QCOMPARE(archive.measurementCount(), 70);
        QCOMPARE(archive.downloads().size(), 2);
        // The same values under another serial number are another instrument's measurements.
        QCOMPARE(archive.import(archiveFixture(0, 10, QStringLiteral("352100102"))).added, 10);
        // The serial number is part of the record key, so the same values under 352100102 are ten
        // new records and a second instrument.
        QCOMPARE(archive.instruments().size(), 2);
    }

    void recordsComeBackWhole_data() { backends(); }
    void recordsComeBackWhole() {
        QFETCH(QString, backend);
        const QString url = freshArchive(backend);
        if (url.isEmpty()) QSKIP("PostgreSQL is not installed or did not start");
        Archive archive(*ArchiveConnection::parse(url));
        QVERIFY2(archive.open(), qPrintable(archive.lastError()));
        const ArchiveDownload in = archiveFixture(0, 30);
        QVERIFY(archive.import(in).ok);
        // An empty filter returns everything, here one download; the loop below relies on the
        // records coming back in import order.
        const QList<ArchiveDownload> out = archive.measurements({});
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].serialNumber, in.serialNumber);
        QCOMPARE(out[0].device, in.device);
        QCOMPARE(out[0].records.size(), 30);
        for (int i = 0; i < 30; ++i) {
            const ArchiveRecord& a = out[0].records[i];
            // Records are compared through recordKey with the same serial number, so the check
            // holds exactly when the archive returns what identifies each record.
            QCOMPARE(Archive::recordKey(in.serialNumber, a.record),
                     Archive::recordKey(in.serialNumber, in.records[i].record));
            QCOMPARE(a.seriesTime, in.records[i].seriesTime);
            // is15m comes back as a stored false, not as an empty optional.
            QCOMPARE(a.is15m, std::optional<bool>(false));
        }
        // Filters: a day range, a location (letter case aside), a serial number.
        ArchiveFilter filter;
        filter.location = QStringLiteral("STRECKE 1");
        // Records 10 to 19 carry Strecke 1, so the capitalised filter must find exactly those ten.
        QCOMPARE(archive.measurements(filter).value(0).records.size(), 10);
        filter = {};
        // All 30 records lie seconds after 08:00 on 2024-05-01, so a range starting the next day
        // finds none and the one-day range finds all 30.
        filter.from = QDate(2024, 5, 2);
        QVERIFY(archive.measurements(filter).isEmpty());
        filter.from = QDate(2024, 5, 1);
        filter.to = QDate(2024, 5, 1);
        QCOMPARE(archive.measurements(filter).value(0).records.size(), 30);
        filter = {};
        // The serial number 352100101 contains the digit 1, so an empty result shows this filter
        // does not match on part of the number.
        filter.serialNumber = QStringLiteral("1");
        QVERIFY(archive.measurements(filter).isEmpty());
        // Positions are numbers in the archive.
        QSqlQuery q(archive.database());
        QVERIFY(q.exec("SELECT COUNT(*) FROM measurements WHERE latitude > 50.5 AND longitude > 7.25"));
        QVERIFY(q.next());
        // Records with n divisible by 3 have no position, so 20 of 30 have one; each exceeds 50.5
        // and 7.25 by n times 1e-5, and n = 0, which would not, is among those without.
        QCOMPARE(q.value(0).toInt(), 20);
    }

    // The copy for the archive is kept in one transaction before the export deletes anything; when that
    // transaction fails, the instrument keeps every record and the archive holds none of them.
    void failingArchiveDeletesNothing_data() { backends(); }
    void failingArchiveDeletesNothing() {
        QFETCH(QString, backend);
        const QString url = freshArchive(backend);
        if (url.isEmpty()) QSKIP("PostgreSQL is not installed or did not start");
        // The faulty pass runs first on the same database, so the 25 rows the working pass finds
        // also show the faulty pass left none behind.
        for (const bool fault : {true, false}) {
            TableSource source;
            for (int n = 0; n < 25; ++n) source.records << archiveFixtureRecord(n).record;
            ExportOptions options;
            // The file name differs per backend and pass so no run overwrites another's export.
            options.fileName = mDir.filePath(QStringLiteral("export-%1-%2.txt").arg(backend).arg(fault));
            options.format = ExportFormat::Text;
            options.clearAfterwards = true;
            ExportRun run(source, options);
            ArchiveCopy copy(*ArchiveConnection::parse(url));
            copy.download.serialNumber = source.serialNumber();
            // A beforeCommit returning false makes the copy's transaction fail at its end.
            if (fault) copy.beforeCommit = [] { return false; };
            // Each exported record is queued in the copy with an empty series time and an unknown
            // is15m.
            run.onRecord = [&copy](int, const DatabaseRecord& r) { copy.add({r, {}, std::nullopt}); };
            run.keepCopy = [&copy](QString& error) { return copy.keep(error); };
            const ExportResult result = run.run();
            // The export itself succeeds in both passes; only keeping, clearing and the deletion
            // failure depend on the fault.
            QCOMPARE(result.failure, ExportFailure::None);
            QCOMPARE(result.kept, !fault);
            QCOMPARE(result.cleared, !fault);
            QCOMPARE(source.removed.isEmpty(), fault);
            QCOMPARE(result.deletionFailure, fault ? DeletionFailure::NotKept : DeletionFailure::None);
            Archive archive(*ArchiveConnection::parse(url));
            QVERIFY(archive.open());
            QCOMPARE(archive.measurementCount(), fault ? 0 : 25);
            QCOMPARE(archive.downloads().size(), fault ? 0 : 1);
        }
    }

    // An archive that cannot be opened is as good as a failing one.
    void unreachableArchiveDeletesNothing() {
        TableSource source;
        source.records << archiveFixtureRecord(0).record;
        ExportOptions options;
        options.fileName = mDir.filePath(QStringLiteral("unreachable.txt"));
        options.format = ExportFormat::Text;
        options.clearAfterwards = true;
        ExportRun run(source, options);
        // On Linux, /proc/no does not exist and cannot be made, so opening this archive fails.
        ArchiveCopy copy(*ArchiveConnection::parse(QStringLiteral("sqlite:/proc/no/archive.sqlite")));
        // No onRecord is set, so the copy is empty and the failure comes from opening alone.
        run.keepCopy = [&copy](QString& error) { return copy.keep(error); };
        const ExportResult result = run.run();
        QVERIFY(!result.kept);
        // The reason the copy was not kept is reported in keepError.
        QVERIFY(!result.keepError.isEmpty());
        QVERIFY(source.removed.isEmpty());
    }

    void concurrentImportsLoseNothing_data() { backends(); }
    void concurrentImportsLoseNothing() {
        QFETCH(QString, backend);
        const QString url = freshArchive(backend);
        if (url.isEmpty()) QSKIP("PostgreSQL is not installed or did not start");
        // Neither process finds the schema made: both create it, overlapping by half their records.
        QProcess a, b;
        // Records 0 to 3999 and 2000 to 5999 overlap in 2000 to 3999, so 6000 distinct records in
        // 600 series of ten are expected.
        a.start(QStringLiteral(IMPORT_HELPER), {url, QStringLiteral("0"), QStringLiteral("4000")});
        b.start(QStringLiteral(IMPORT_HELPER), {url, QStringLiteral("2000"), QStringLiteral("4000")});
        for (QProcess* p : {&a, &b}) {
            // Each helper gets two minutes; the standard error of a failed helper becomes the
            // failure message.
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
        }
        Archive archive(*ArchiveConnection::parse(url));
        QVERIFY(archive.open());
        QCOMPARE(archive.measurementCount(), 6000);
        QCOMPARE(archive.series().size(), 600);
        QCOMPARE(archive.instruments().size(), 1);
    }

    // An archive of the first schema version gains the second's position numbers when it is opened.
    void firstSchemaIsMigrated_data() { backends(); }
    void firstSchemaIsMigrated() {
        QFETCH(QString, backend);
        const QString url = freshArchive(backend);
        if (url.isEmpty()) QSKIP("PostgreSQL is not installed or did not start");
        {
            // Scoped so this first connection is closed before the migrating open below.
            Archive old(*ArchiveConnection::parse(url));
            // open(1) creates the archive at schema version 1, whose measurements keep positions
            // only as text, as the rows below show.
            QVERIFY2(old.open(1), qPrintable(old.lastError()));
            QCOMPARE(old.storedSchemaVersion(), 1);
            QSqlQuery q(old.database());
            for (const char* sql :
                 {"INSERT INTO instruments (serial_number, device, firmware) VALUES ('7', 'HRV 2100+', "
                  "'1.12')",
                  "INSERT INTO downloads (download_key, instrument_id, downloaded_at, record_count, added) "
                  "VALUES "
                  "('d', (SELECT id FROM instruments), '2019-04-01T10:00:00', 2, 2)",
                  "INSERT INTO series (series_key, instrument_id, location, street, remark, operator_name, "
                  "km, "
                  "section_name, line_name, direction, marking_type, standard_name, series_time) VALUES "
                  "('s', "
                  "(SELECT id FROM instruments), 'A1', '', '', '', '', '', '', '', '', '', '')",
                  "INSERT INTO measurements (record_key, series_id, download_id, measured_at, qd, rl, "
                  "average_counter, gpsb, gpsl, temp_c, rh, color, rl15m, angle, calib_color, aux1, aux2, "
                  "aux3, "
                  "aux4, aux5, aux6) VALUES ('m1', (SELECT id FROM series), (SELECT id FROM downloads), "
                  "'2019-03-30 09:00:00.000', 130, 210, 1, 'S+33.90000°', 'W+018.40000°', '', '', '', '', "
                  "'', '', "
                  "'', '', '', '', '', '')",
                  "INSERT INTO measurements (record_key, series_id, download_id, measured_at, qd, rl, "
                  "average_counter, gpsb, gpsl, temp_c, rh, color, rl15m, angle, calib_color, aux1, aux2, "
                  "aux3, "
                  "aux4, aux5, aux6) VALUES ('m2', (SELECT id FROM series), (SELECT id FROM downloads), "
                  "'2019-03-30 09:00:01.000', 130, 220, 1, '', '', '', '', '', '', '', '', '', '', '', '', "
                  "'', "
                  "'')"})
                QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
        }
        Archive archive(*ArchiveConnection::parse(url));
        // Opening with no version argument migrates the archive to kSchemaVersion.
        QVERIFY2(archive.open(), qPrintable(archive.lastError()));
        QCOMPARE(archive.storedSchemaVersion(), Archive::kSchemaVersion);
        QSqlQuery q(archive.database());
        QVERIFY(q.exec("SELECT latitude, longitude FROM measurements ORDER BY record_key"));
        QVERIFY(q.next());
        // S+33.90000° and W+018.40000° become negative numbers, south and west counting below
        // zero.
        QCOMPARE(q.value(0).toDouble(), -33.9);
        QCOMPARE(q.value(1).toDouble(), -18.4);
        QVERIFY(q.next());
        // m2 had empty position texts, which become NULL rather than zero.
        QVERIFY(q.value(0).isNull());
        // And it takes new downloads.
        QCOMPARE(archive.import(archiveFixture(0, 10)).added, 10);
        // The two migrated rows plus the ten new ones.
        QCOMPARE(archive.measurementCount(), 12);
    }

    void newerSchemaIsRefused() {
        const QString url = freshArchive(QStringLiteral("sqlite"));
        {
            Archive archive(*ArchiveConnection::parse(url));
            QVERIFY(archive.open());
            QSqlQuery q(archive.database());
            // Any stored version above kSchemaVersion must make the next open fail with an error
            // that mentions newer.
            QVERIFY(q.exec("UPDATE schema_version SET version = 99"));
        }
        Archive archive(*ArchiveConnection::parse(url));
        QVERIFY(!archive.open());
        QVERIFY(archive.lastError().contains(QLatin1String("newer")));
    }
};

// Runs with a QCoreApplication only; no window is needed.
QTEST_GUILESS_MAIN(ArchiveTest)
#include "tst_archive.moc"
