/*
 * Tests ExportRun against an in-memory instrument and against writers that fail or discard on
 * purpose. Each test checks the bytes of the text and GPS files, which requests reached the
 * source, and the result's failure, counts and deletion outcome. TableSource logs every removal,
 * refresh and identification query in `calls`. That log lets the tests assert that deletion starts
 * only after a complete export, runs from the last record down, and stops at the first unanswered
 * step. Outputs go to a temporary folder; a mountable small disk and a Python reader of the
 * workbook are used where present. The remaining-time estimate is checked on a virtual clock
 * through a whole run, and directly through remainingSeconds.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ExportRun.h"
#include "Language.h"
#include "ModelTable.h"
#include "SmallDisk.h"
#include "VirtualClock.h"

namespace {

// An instrument as a list of records, with every request written down.
struct TableSource : ExportSource {
    // Handed out by index from record(); recordCount() reports its size, so deleted records are
    // still counted and read.
    QList<DatabaseRecord> records;
    QString device = "HRV 2100+";
    bool fifteen = false;
    // The index at which record() reports failure through success(); -1 matches no index, so by
    // default every read succeeds.
    int failAtRecord = -1;
    // What success() reports: each request sets it for itself, so it always describes the most
    // recent call only.
    bool ok = true;
    // Removals, refreshes and queries in the order the run made them; reads are not logged.
    QStringList calls;
    // Deletion faults: silent from the removal of this record on (they go from the last record down); an
    // instrument with a database identification that acts on removals or ignores them, or takes a new
    // measurement while this record is read.
    int silentFromRemovalOf = -1;
    // The instrument's live identification; empty means the instrument has none. A successful
    // removal lowers it unless ignoresRemovals is set, and a read of record measuredWhileReading
    // raises it by one.
    std::optional<qint64> identification;
    std::optional<qint64> pinned;  // the identification of the database the records were read from
    bool ignoresRemovals = false;
    int measuredWhileReading = -1;
    // Once a removal from silentFromRemovalOf on has happened, this stays set, so every later
    // removal, refresh and query fails too.
    bool silent = false;

    // The comma operator marks the request as answered and then returns the value.
    QString serialNumber() override { return ok = true, "352100101"; }
    QString shortVersion() override { return ok = true, "HRV-F1 1.12"; }
    QString deviceName() override { return device; }
    bool has15mData() override { return fifteen; }
    int recordCount() override { return ok = true, static_cast<int>(records.size()); }
    // On failure `r` is left as it was. The identification is dereferenced when the index matches
    // measuredWhileReading, so any test that sets that index must also set an identification.
    void record(int n, DatabaseRecord& r) override {
        ok = n != failAtRecord;
        if (ok) r = records[n];
        if (n == measuredWhileReading) ++*identification;
    }
    // The removal is logged before the fault check, so an unanswered removal still appears in
    // `calls`.
    void removeRecord(int n) override {
        calls << QStringLiteral("remove %1").arg(n);
        silent = silent || n == silentFromRemovalOf;
        ok = !silent;
        // A successful removal changes the identification: three removals take 4000 to 3997, so a
        // query afterwards differs from the pinned value. With ignoresRemovals it stays at 4000.
        if (ok && identification && !ignoresRemovals) --*identification;
    }
    void refresh() override {
        calls << "refresh";
        ok = !silent;
    }
    bool success() override { return ok; }
    // Takes a snapshot of the live identification; the progress callback is only used by the
    // ImageSource subclass further down.
    void pinDatabase(const std::function<void(qint64, qint64)>&) override { pinned = identification; }
    std::optional<qint64> databaseIdentification() override { return pinned; }
    // Returns the live value, unlike databaseIdentification(), which returns the snapshot.
    // Comparing the two lets the run see a measurement taken during the export. A silent
    // instrument answers nothing.
    std::optional<qint64> queryDatabaseIdentification() override {
        calls << "query";
        ok = !silent;
        return ok ? identification : std::nullopt;
    }
};

// A measurement with a fixed UTC time, location, temperature and humidity. A Qd of -1 comes out as
// an empty text column and an empty workbook cell. GPS text such as "N+47.12345}" is written as
// "N47.12345°" in the text file and as 47.12345 in the GPS file.
DatabaseRecord measurement(float rl, float qd, const QString& lat = {}, const QString& lon = {}) {
    DatabaseRecord r;
    r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::UTC);
    r.RL = rl;
    r.Qd = qd;
    r.AverageCounter = 1;
    r.Location = "Arnfeld";
    r.GPSB = lat;
    r.GPSL = lon;
    r.tempC = "21";
    r.rH = "55";
    return r;
}

// A writer that fails at a chosen step.
struct FailingWriter : ExportWriter {
    // The step at which to throw; every other step succeeds.
    ExportFailure at;
    // Counts finish() calls, so a test can tell whether the file got as far as being saved.
    int* finished;
    FailingWriter(ExportFailure failAt, int* finishCount) : at(failAt), finished(finishCount) {}
    void open(const QString&, const QStringList&) override {
        // ExportError carries the failure kind, a number and a text into the run's result.
        if (at == ExportFailure::WorkbookStart) throw ExportError(at, 1, "start");
    }
    void writeRow(const ExportRow&) override {
        if (at == ExportFailure::WorkbookRow) throw ExportError(at, 2, "row");
    }
    void fitColumns() override {
        if (at == ExportFailure::WorkbookFit) throw ExportError(at, 3, "fit");
    }
    void finish() override {
        // Counted before the throw, so a failing save still counts as one finish.
        ++*finished;
        if (at == ExportFailure::WorkbookSave) throw ExportError(at, 4, "save");
    }
};

// A measurement file that takes everything and keeps nothing, so only the GPS file meets the disk.
struct NullWriter : ExportWriter {
    void open(const QString&, const QStringList&) override {}
    void writeRow(const ExportRow&) override {}
    void finish() override {}
};

// Returns "<missing>" when the file cannot be opened, so a comparison tells an absent file apart
// from one an export emptied.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// All slots share one temporary folder, so each test uses a file name of its own.
class TestExportRun : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // English text export with UK regional settings: the expected rows show dates in
    // day/month/year order with a four-digit year.
    ExportOptions textOptions(const QString& name) {
        ExportOptions o;
        o.fileName = dir.filePath(name);
        o.format = ExportFormat::Text;
        o.language = LNG_ENGLISH;
        o.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        return o;
    }

private slots:
    // A record flagged as deleted is left out of the file, but the record after it keeps its
    // database number (1 and 3). It is still counted in the progress and still removed when the
    // database is cleared.
    void deletedRecordsKeepTheirPositions() {
        TableSource source;
        source.records = {measurement(153.2f, -1, "N+47.12345}", "O+008.5}"), measurement(1, 1),
                          measurement(2, 3)};
        source.records[1].Deleted = true;
        ExportOptions o = textOptions("three.txt");
        // Comma-delimited waypoints go to a second file named after the export.
        o.waypoints = WaypointFormat::CommaDelimited;
        o.clearAfterwards = true;
        QList<int> progress;
        ExportRun run(source, o);
        run.onProgress = [&](int done, int) { progress << done; };
        const ExportResult result = run.run();
        QCOMPARE(result.failure, ExportFailure::None);
        QCOMPARE(result.exported, 2);
        // Four reports for three records: 0 as reading starts, then one after each record read,
        // the deleted one included. Only 2 records are exported.
        QCOMPARE(progress, (QList<int>{0, 1, 2, 3}));
        // The empty columns from Street up to Coordinates that these records leave blank, after
        // Location.
        const QByteArray tail = "\tArnfeld\t\t\t\t\t\t\t\t\t\t";
        QCOMPARE(fileBytes(o.fileName),
                 "Record\tDate\tQd (mcd/m2/lx)\tRl (mcd/m2/lx)\tAverage "
                 "Counter\tLocation\tStreet\tRemark\tOperator\tKm\t"
                 "Section\tLine\tDirection\tType\tStandard\tCoordinates\tTemperature " +
                     QString::fromUtf8("°C").toLocal8Bit() +
                     "\tRelative humidity %\tDevice\tSerial Number\r\n"
                     "1\t01/05/2024 08:30:00\t\t153.2\t1" +
                     tail + QString::fromUtf8("N47.12345°   O008.5°").toLocal8Bit() +
                     "\t21\t55\tHRV-F1 1.12\t352100101\r\n"
                     "3\t01/05/2024 08:30:00\t3\t2\t1" +
                     tail + "   \t21\t55\tHRV-F1 1.12\t352100101\r\n");
        // The waypoint name is derived from the export name: "three.txt" gives "three_gps.txt".
        QCOMPARE(result.waypointFileName, dir.filePath("three_gps.txt"));
        const QList<QByteArray> gps = fileBytes(result.waypointFileName).split('\n');
        // Only the first record carries coordinates, so it alone becomes a waypoint.
        QCOMPARE(gps.size(), 8);  // six header lines, one waypoint, and the end
        QCOMPARE(gps[6],
                 QByteArray("1,HRV2100+   RL = 153.2 Qd = ,Measured with Kavell HRV2100+   S/N 352100101,"
                            "47.12345,008.5,,,,-10000000.0,20240501,083000\r"));
        QVERIFY(result.cleared);
        // Removals run from the last index down to the first, the deleted record included,
        // followed by a single refresh.
        QCOMPARE(source.calls, (QStringList{"remove 2", "remove 1", "remove 0", "refresh"}));
    }

    // With no records nothing is written, so an earlier file with the same name keeps its bytes.
    // Although clearAfterwards is set, no removal or refresh reaches the source.
    void emptyDatabase() {
        TableSource source;
        ExportOptions o = textOptions("empty.txt");
        QFile old(o.fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older export");
        old.close();
        o.clearAfterwards = true;
        const ExportResult result = ExportRun(source, o).run();
        QCOMPARE(result.exported, 0);
        QCOMPARE(ExportRun::resultText(result, LNG_ENGLISH), QString("Database empty. No data exported."));
        QCOMPARE(fileBytes(o.fileName), QByteArray("older export"));
        QVERIFY(source.calls.isEmpty());
    }

    // Failure kinds go through the test table as ints. `finishes` is how many times the writer's
    // finish() must run for that kind of failure.
    void failuresDeleteNothing_data() {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("finishes");
        QTest::newRow("start") << int(ExportFailure::WorkbookStart) << 0;
        QTest::newRow("row") << int(ExportFailure::WorkbookRow) << 0;
        // Badly fitted columns still leave complete data, so the file is saved all the same.
        QTest::newRow("fit") << int(ExportFailure::WorkbookFit) << 1;
        QTest::newRow("save") << int(ExportFailure::WorkbookSave) << 1;
    }
    // However the writer fails, clearAfterwards removes nothing and the result reports nothing
    // cleared.
    void failuresDeleteNothing() {
        QFETCH(int, failAt);
        QFETCH(int, finishes);
        TableSource source;
        source.records = {measurement(1, 1), measurement(2, 2)};
        ExportOptions o = textOptions("fail.xlsx");
        o.clearAfterwards = true;
        int finished = 0;
        ExportRun run(source, o);
        // makeWriter replaces the writer the run would create for its format, so the ".xlsx" name
        // only names the file.
        run.makeWriter = [&] {
            return std::make_unique<FailingWriter>(static_cast<ExportFailure>(failAt), &finished);
        };
        const ExportResult result = run.run();
        QCOMPARE(int(result.failure), failAt);
        QCOMPARE(finished, finishes);
        QVERIFY(source.calls.isEmpty());
        QVERIFY(!result.cleared);
    }

    void communicationFailureMidway_data() {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("no earlier file") << false;
        QTest::newRow("earlier file") << true;
    }
    // Reading record 1 fails, so one record is done before the communication failure. The run gets
    // a folder of its own so the file count can show that nothing partial or temporary stays
    // behind.
    void communicationFailureMidway() {
        QFETCH(bool, earlier);
        TableSource source;
        source.records = {measurement(1, 1, "N+47.12345}", "O+008.5}"), measurement(2, 2), measurement(3, 3)};
        source.failAtRecord = 1;
        QTemporaryDir folder;
        ExportOptions o = textOptions("midway.txt");
        o.fileName = folder.filePath("midway.txt");
        o.waypoints = WaypointFormat::Pcx5;
        o.clearAfterwards = true;
        // The name the run gives the PCX5 waypoint file, so the earlier waypoint file sits exactly
        // where this run would write.
        const QString gps = waypointFileName(o.fileName, WaypointFormat::Pcx5);
        if (earlier) {
            QFile old(o.fileName), oldGps(gps);
            // write() returns the bytes written: 12 for "older export", 15 for "older waypoints".
            // Both files close at the end of the block, before the run starts.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older export") == 12);
            QVERIFY(oldGps.open(QIODevice::WriteOnly) && oldGps.write("older waypoints") == 15);
        }
        const ExportResult result = ExportRun(source, o).run();
        QCOMPARE(result.failure, ExportFailure::Communication);
        QCOMPARE(result.exported, 1);
        QVERIFY(source.calls.isEmpty());
        // Half an export never takes the place of an earlier one.
        QCOMPARE(fileBytes(o.fileName), earlier ? QByteArray("older export") : QByteArray("<missing>"));
        QCOMPARE(fileBytes(gps), earlier ? QByteArray("older waypoints") : QByteArray("<missing>"));
        // Hidden files are listed too, so a leftover hidden temporary would be counted: exactly
        // the earlier two files, or none.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), earlier ? 2 : 0);
    }

    // Three ways a full disk can show: a text file failing as Other, a workbook failing as it is
    // saved, and only the GPS file reaching the disk.
    void fullDiskKeepsTheEarlierFiles_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("withWaypoints");
        QTest::addColumn<bool>("onlyWaypoints");  // the measurement file goes nowhere
        QTest::addColumn<int>("failure");
        QTest::newRow("text") << int(ExportFormat::Text) << false << false << int(ExportFailure::Other);
        QTest::newRow("workbook") << int(ExportFormat::Workbook) << false << false
                                  << int(ExportFailure::WorkbookSave);
        QTest::newRow("GPS file") << int(ExportFormat::Text) << true << true << int(ExportFailure::Other);
    }
    void fullDiskKeepsTheEarlierFiles() {
        QFETCH(int, format);
        QFETCH(bool, withWaypoints);
        QFETCH(bool, onlyWaypoints);
        QFETCH(int, failure);
        // Skipped where no small file system can be mounted.
        SmallDisk disk;
        if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
        TableSource source;
        // 200 records, each with coordinates, so both the measurement file and the GPS file have a
        // line for every record.
        for (int i = 0; i < 200; ++i) source.records << measurement(100 + i, 1, "N+47.12345}", "O+008.5}");
        ExportOptions o = textOptions("export");
        // The name follows the format given by the row; o.format is set on the next line.
        o.fileName = disk.filePath(format == int(ExportFormat::Text) ? "export.txt" : "export.xlsx");
        o.format = static_cast<ExportFormat>(format);
        if (withWaypoints) o.waypoints = WaypointFormat::CommaDelimited;
        o.clearAfterwards = true;
        // Always the comma-delimited name, so the earlier GPS file is checked in the same place
        // whether or not waypoints are asked for.
        const QString gps = waypointFileName(o.fileName, WaypointFormat::CommaDelimited);
        QFile old(o.fileName), oldGps(gps);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("older export") == 12);
        QVERIFY(oldGps.open(QIODevice::WriteOnly) && oldGps.write("older waypoints") == 15);
        old.close();
        oldGps.close();
        // The files that should remain: the earlier two plus ".fill", which filling the disk is
        // expected to leave. The list is sorted so it can be compared with the listing taken after
        // the run.
        QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden) << ".fill";
        before.sort();
        // The disk is filled only after the earlier files are written in full.
        QVERIFY(disk.fill());

        ExportRun run(source, o);
        // With the measurement file discarded, only the GPS file can meet the full disk.
        if (onlyWaypoints) run.makeWriter = [] { return std::make_unique<NullWriter>(); };
        const ExportResult result = run.run();
        QCOMPARE(int(result.failure), failure);
        const QString text = ExportRun::resultText(result, LNG_ENGLISH);
        // For Other, the text carries the system's own message; for a workbook save failure it
        // names the saving step.
        QVERIFY2(text.contains(failure == int(ExportFailure::Other) ? "No space left on device"
                                                                    : "Saving and closing"),
                 qPrintable(text));
        QVERIFY(source.calls.isEmpty());
        QCOMPARE(fileBytes(o.fileName), QByteArray("older export"));
        QCOMPARE(fileBytes(gps), QByteArray("older waypoints"));
        // Nothing half-written is left behind.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void unwritableFolder_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("text") << int(ExportFormat::Text);
        QTest::newRow("workbook") << int(ExportFormat::Workbook);
    }
    // The folder "missing/folder" does not exist under the temporary folder; the run itself fails
    // with Other and the general error text, and deletes nothing.
    void unwritableFolder() {
        QFETCH(int, format);
        TableSource source;
        source.records = {measurement(1, 1)};
        ExportOptions o = textOptions("missing/folder/out.txt");
        o.format = static_cast<ExportFormat>(format);
        o.clearAfterwards = true;
        const ExportResult result = ExportRun(source, o).run();
        QCOMPARE(result.failure, ExportFailure::Other);
        QVERIFY(ExportRun::resultText(result, LNG_ENGLISH)
                    .startsWith("The following error appeared while exporting"));
        QVERIFY(source.calls.isEmpty());
    }

    // On an "HPV 2630" a Color that does not read as a number ends the run with Other and error
    // number 13.
    void colourThatIsNoNumberEndsTheRun() {
        TableSource source;
        source.device = "HPV 2630";
        source.records = {measurement(1, 1)};
        source.records[0].Color = "blue";
        source.records[0].CalibColor = "1";
        const ExportResult result = ExportRun(source, textOptions("colour.txt")).run();
        QCOMPARE(result.failure, ExportFailure::Other);
        QCOMPARE(result.errorNumber, 13);
    }

    // Each column holds the same kind of cell with the same value whatever the regional settings; only the
    // date text follows them.
    void workbookReadBackIndependently_data() {
        // The regional settings to export under, and the date text expected in that setting.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("English") << "en_GB"
                                 << "01/05/2024 08:30:00";
        QTest::newRow("C") << "C"
                           << "1 May 2024 08:30:00";
        QTest::newRow("German") << "de_DE"
                                << "01.05.24 08:30:00";
        QTest::newRow("French") << "fr_FR"
                                << "01/05/2024 08:30:00";
        QTest::newRow("Italian") << "it_IT"
                                 << "01/05/24 08:30:00";
    }
    void workbookReadBackIndependently() {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        TableSource source;
        // The second record's Qd of -1 is expected back as an empty cell.
        source.records = {measurement(153.2f, 1.37f), measurement(200, -1)};
        source.records[0].tempC = "21.5";  // the instrument writes a point whatever the PC's settings
        source.records[0].km = "12.400";
        source.records[1].Location = "12";  // a text that reads as a number
        ExportOptions o = textOptions("book-" + locale + ".xlsx");
        o.format = ExportFormat::Workbook;
        o.locale = QLocale(locale);
        const ExportResult result = ExportRun(source, o).run();
        QCOMPARE(result.failure, ExportFailure::None);
        // For each row the script prints the type and value of Record, Date, Qd, Rl, Average
        // Counter and Location (columns 0 to 5), Km (column 9), and Temperature and Relative
        // humidity (columns 16 and 17). It prints the sheet names first. Last, it prints whether
        // Location's column (F) ended up wider than Record's (A).
        const QString script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(wb.sheetnames)
for row in ws.iter_rows(values_only=True):
    print([type(v).__name__ + ':' + str(v) for v in row[:6] + row[9:10] + row[16:18]])
print(ws.column_dimensions['F'].width > ws.column_dimensions['A'].width)
)";
        QProcess python;
        // Needs /usr/bin/python3 with openpyxl; the script runs from the command line with the
        // workbook as its argument.
        python.start("/usr/bin/python3", {"-c", script, o.fileName});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("['Overview']"));
        QCOMPARE(lines.value(1),
                 QString::fromUtf8("['str:Record', 'str:Date', 'str:Qd (mcd/m2/lx)', 'str:Rl (mcd/m2/lx)', "
                                   "'str:Average Counter', 'str:Location', 'str:Km', "
                                   "'str:Temperature °C', 'str:Relative humidity %']"));
        // Number texts become numeric cells: "12.400" gives float 12.4, "21.5" float 21.5, and
        // "55" int 55. The date stays a text in the regional format.
        QCOMPARE(lines.value(2),
                 QString("['int:1', 'str:%1', 'float:1.37', 'float:153.2', 'int:1', 'str:Arnfeld', "
                         "'float:12.4', 'float:21.5', 'int:55']")
                     .arg(date));
        // An empty Qd is an empty cell, and a whole-number text such as "12" or "21" becomes an
        // int cell.
        QCOMPARE(lines.value(3), QString("['int:2', 'str:%1', 'NoneType:None', 'int:200', 'int:1', 'int:12', "
                                         "'NoneType:None', 'int:21', 'int:55']")
                                     .arg(date));
        QCOMPARE(lines.value(4), QString("True"));
    }

    // An instrument gone silent costs one time-out, not one per record; what was deleted before is reported.
    void deletionStopsAtTheFirstFailure_data() {
        // The record index from whose removal on the source is silent. Removals go 2, 1, 0, so 2
        // fails the first removal and 0 fails the third.
        QTest::addColumn<int>("silentFrom");
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("deleted");
        QTest::newRow("first removal") << 2 << false << QStringList{"remove 2"} << 0;
        QTest::newRow("last removal") << 0 << false << QStringList{"remove 2", "remove 1", "remove 0"} << 2;
        // Without a reply to a removal, only a changed identification asked for after them shows any was
        // done.
        QTest::newRow("last removal, identified database")
            << 0 << true << QStringList{"query", "remove 2", "remove 1", "remove 0"} << 0;
    }
    // The export itself counts as a success. After the first unanswered removal no further removal
    // and no refresh follow, and only removals shown to have worked count as deleted.
    void deletionStopsAtTheFirstFailure() {
        QFETCH(int, silentFrom);
        QFETCH(bool, identified);
        QFETCH(QStringList, calls);
        QFETCH(int, deleted);
        TableSource source;
        source.records = {measurement(1, 1), measurement(2, 2), measurement(3, 3)};
        source.silentFromRemovalOf = silentFrom;
        if (identified) source.identification = 4000;
        ExportOptions o = textOptions("silent.txt");
        o.clearAfterwards = true;
        const ExportResult result = ExportRun(source, o).run();
        QCOMPARE(result.failure, ExportFailure::None);
        QCOMPARE(source.calls, calls);
        QVERIFY(!result.cleared);
        QCOMPARE(result.deletionFailure, DeletionFailure::NoAnswer);
        QCOMPARE(result.deleted, deleted);
        // Header plus three records, each line ending in CR LF: the file written before the
        // deletion stays.
        QCOMPARE(fileBytes(o.fileName).count("\r\n"), 4);  // the export stays
    }

    // Removals get no reply from newer instruments: an unchanged database after them is a failed deletion.
    // A database that is no longer the one read (a measurement taken during the export) is not deleted at
    // all: its new records were never exported.
    void deletionNeedsAChangedDatabase_data() {
        // Worked rows with identification 4000. When carried out, three removals take it to 3997;
        // the closing query differs from the pinned 4000, so 3 are deleted. When ignored, the
        // query still returns 4000, giving Unchanged. With a measurement while reading, the first
        // query returns 4001 against the pinned 4000, giving Changed with no removal at all.
        QTest::addColumn<bool>("ignores");
        QTest::addColumn<int>("measuredWhileReading");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("deleted");
        // On an identified database the run queries before and after the removals, and no refresh
        // appears.
        const QStringList all{"query", "remove 2", "remove 1", "remove 0", "query"};
        QTest::newRow("carried out") << false << -1 << all << true << int(DeletionFailure::None) << 3;
        QTest::newRow("ignored") << true << -1 << all << false << int(DeletionFailure::Unchanged) << 0;
        QTest::newRow("changed while the first record was read")
            << false << 0 << QStringList{"query"} << false << int(DeletionFailure::Changed) << 0;
        QTest::newRow("changed while the last record was read")
            << false << 2 << QStringList{"query"} << false << int(DeletionFailure::Changed) << 0;
    }
    void deletionNeedsAChangedDatabase() {
        QFETCH(bool, ignores);
        QFETCH(int, measuredWhileReading);
        QFETCH(QStringList, calls);
        QFETCH(bool, cleared);
        QFETCH(int, failure);
        QFETCH(int, deleted);
        TableSource source;
        source.records = {measurement(1, 1), measurement(2, 2), measurement(3, 3)};
        source.identification = 4000;
        source.ignoresRemovals = ignores;
        source.measuredWhileReading = measuredWhileReading;
        ExportOptions o = textOptions("identified.txt");
        o.clearAfterwards = true;
        const ExportResult result = ExportRun(source, o).run();
        QCOMPARE(result.failure, ExportFailure::None);
        QCOMPARE(source.calls, calls);
        QCOMPARE(result.cleared, cleared);
        QCOMPARE(int(result.deletionFailure), failure);
        QCOMPARE(result.deleted, deleted);
        QCOMPARE(fileBytes(o.fileName).count("\r\n"), 4);
    }

    // Each step that makes the operator wait reports how far it got: the database image a newer instrument
    // sends, the records, the deletion.
    void progressOfEveryStep() {
        // Reports two steps of download progress from pinDatabase, as a newer instrument's
        // database image would, before pinning as usual.
        struct ImageSource : TableSource {
            void pinDatabase(const std::function<void(qint64, qint64)>& progress) override {
                progress(100, 300);
                progress(300, 300);
                TableSource::pinDatabase(progress);
            }
        } source;
        source.records = {measurement(1, 1), measurement(2, 2), measurement(3, 3)};
        ExportOptions o = textOptions("steps.txt");
        o.clearAfterwards = true;
        ExportRun run(source, o);
        QStringList seen;
        run.onDownload = [&](qint64 received, qint64 announced) {
            seen << QStringLiteral("image %1/%2").arg(received).arg(announced);
        };
        run.onProgress = [&](int done, int count) {
            seen << QStringLiteral("read %1/%2").arg(done).arg(count);
        };
        run.onDeletion = [&](int done, int count) {
            seen << QStringLiteral("delete %1/%2").arg(done).arg(count);
        };
        // This source has no identification, so the answered removals alone make the database
        // count as cleared.
        QVERIFY(run.run().cleared);
        QCOMPARE(seen, (QStringList{"image 100/300", "image 300/300", "read 0/3", "read 1/3", "read 2/3",
                                    "read 3/3", "delete 0/3", "delete 1/3", "delete 2/3", "delete 3/3"}));
    }

    // The estimate is taken on the run's clock: two seconds a record leave two seconds a record to go.
    void remainingTimeOnTheRunsClock() {
        // Each read moves the shared virtual clock on by 2000 ms before the record is handed out.
        struct SlowSource : TableSource {
            VirtualClock* clock = nullptr;
            void record(int n, DatabaseRecord& r) override {
                clock->advance(2000);
                TableSource::record(n, r);
            }
        } source;
        auto clock = std::make_shared<VirtualClock>();
        source.clock = clock.get();
        source.records = {measurement(1, 1), measurement(2, 2), measurement(3, 3)};
        ExportRun run(source, textOptions("slow.txt"));
        // The run reads the same clock, so time passes only when the source advances it.
        run.clock = clock;
        QList<qint64> remaining;
        run.onRemaining = [&](qint64 seconds) { remaining << seconds; };
        QCOMPARE(run.run().failure, ExportFailure::None);
        // No figure before the first record: 0 says so as each step starts (the database's, then the
        // records').
        QCOMPARE(remaining, (QList<qint64>{0, 0, 4, 2, 0}));
        QCOMPARE(clock->pumps, 3);
    }

    // The HPV model's columns follow the name the model table gives the instrument.
    void hpvColumnsFromTheModelTable() {
        TableSource source;
        // matchModel turns the instrument's version text into a model entry; its device name
        // selects the HPV column set.
        source.device = matchModel("HPV-2630 2.19").deviceName;
        source.records = {measurement(1, 1)};
        source.records[0].Color = "1";
        source.records[0].CalibColor = "1";
        ExportOptions o = textOptions("hpv.txt");
        QCOMPARE(ExportRun(source, o).run().failure, ExportFailure::None);
        QVERIFY(fileBytes(o.fileName).startsWith("Record\tDate\tR (mcd/lx)\t"));
    }

    // No figure before there is something to go by: neither a guess before the first step nor the jump a
    // first step's delay would give.
    void remainingTime_data() {
        // Elapsed time in seconds, steps done and steps announced; value_or(-1) turns a missing
        // figure into -1.
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("seconds");  // -1: no figure
        QTest::newRow("before the first") << 0.0 << qint64(0) << qint64(50) << qint64(-1);
        QTest::newRow("nothing done after a while") << 30.0 << qint64(0) << qint64(50) << qint64(-1);
        QTest::newRow("within the first second") << 0.9 << qint64(400) << qint64(2000) << qint64(-1);
        // 10 s for 25 of 100 steps leaves 75 steps at 0.4 s each, which is 30 s.
        QTest::newRow("a quarter") << 10.0 << qint64(25) << qint64(100) << qint64(30);
        // 1 s for 3 of 10 leaves 7 × 1/3 ≈ 2.33 s, truncated to 2.
        QTest::newRow("rounded down") << 1.0 << qint64(3) << qint64(10) << qint64(2);
        // 49.5 s for half the bytes leaves 49.5 s, truncated to 49.
        QTest::newRow("image bytes") << 49.5 << qint64(99000) << qint64(198000) << qint64(49);
        QTest::newRow("done") << 9.0 << qint64(10) << qint64(10) << qint64(0);
        QTest::newRow("done at once") << 0.0 << qint64(10) << qint64(10) << qint64(0);
        // Done counts at or above the total give 0, and so does an empty total.
        QTest::newRow("more than announced") << 5.0 << qint64(12) << qint64(10) << qint64(0);
        QTest::newRow("nothing to do") << 0.0 << qint64(0) << qint64(0) << qint64(0);
    }
    void remainingTime() {
        QFETCH(double, elapsed);
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(qint64, seconds);
        QCOMPARE(ExportRun::remainingSeconds(elapsed, done, total).value_or(-1), seconds);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestExportRun)
#include "tst_exportrun.moc"
