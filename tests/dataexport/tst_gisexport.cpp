/*
 * Exports a small set of instrument records to each GIS format and reads every file back with
 * GDAL's ogrinfo command-line tool, run as a child process. TableSource feeds fixed records to
 * ExportRun, and measurement builds each record. The run's counts are checked first, then the
 * files left in the folder. Last come ogrinfo's layer name, reference system, feature count, first
 * point and the fields of the second feature, which field() pulls out with a regular expression.
 * Other tests cover a full disk, shapefile companion files that block a new export, and saving a
 * Survey through saveSurveyAsGisFile.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

#include "ExportFileRules.h"
#include "ExportRun.h"
#include "GisFile.h"
#include "Language.h"
#include "SmallDisk.h"
#include "VirtualClock.h"

namespace {

// An instrument as a list of records.
struct TableSource : ExportSource {
    // ExportRun reads these through recordCount and record(n), which copies records[n] out. A
    // record's Deleted flag stays on it, so leaving deleted records out is the exporter's job.
    QList<DatabaseRecord> records;
    QString serialNumber() override { return "352100101"; }
    QString shortVersion() override { return "HRV-F1 1.12"; }
    QString deviceName() override { return "HRV 2100+"; }
    bool has15mData() override { return false; }
    int recordCount() override { return static_cast<int>(records.size()); }
    void record(int n, DatabaseRecord& r) override { r = records[n]; }
    // Removing and refreshing do nothing, so the list stays as built whatever the run asks to
    // delete.
    void removeRecord(int) override {}
    void refresh() override {}
    // The source never reports a failed read.
    bool success() override { return true; }
};

// Every record gets the same time of day, 08:30:15 UTC, which readBack later finds in the "time"
// field. The position is passed as raw instrument text: GPSB holds the latitude and GPSL the
// longitude.
DatabaseRecord measurement(float rl, const QString& lat, const QString& lon, const QString& street) {
    DatabaseRecord r;
    r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15), Qt::UTC);
    r.RL = rl;
    r.Qd = 0;
    r.AverageCounter = 3;
    r.Location = "Arnfeld";
    r.Street = street;
    r.Color = "1";
    r.GPSB = lat;
    r.GPSL = lon;
    r.tempC = "21.5";
    r.rH = "55";
    return r;
}

// Longer than a shapefile's default text width of 80 bytes.
const QString kStreet = QString::fromUtf8(
    "Große Allee – Čolakova ulica – Straße der Einheit zwischen Südring und Ölhafen, Nordseite");

// GDAL's own reading of a file: the layer, its reference system, its features.
struct OgrInfo {
    // ogrinfo's standard output only; standard error is not read.
    QString text;
    // True only if the process finished within 60 s, exited normally and returned 0.
    bool ok = false;
};

// "-ro" opens the file read-only and "-al" lists every layer with its features. Each open option
// is passed as its own "-oo" pair, which is how the CSV rows name their coordinate columns.
OgrInfo ogrinfo(const QString& ogr, const QString& file, const QStringList& openOptions) {
    QProcess p;
    QStringList args{"-ro", "-al"};
    for (const QString& o : openOptions) args << "-oo" << o;
    args << file;
    p.start(ogr, args);
    OgrInfo info;
    // waitForFinished returns false on a timeout or a failed start, so ok is false in both cases
    // as well.
    info.ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Read after the wait, so the whole output is there even when ok is false; callers print it in
    // their failure messages.
    info.text = QString::fromUtf8(p.readAllStandardOutput());
    return info;
}

// Matches ogrinfo's feature field lines of the form "  name (Type) = value" and returns the first
// match in text. For example "  rl (Real) = 123.4" gives "123.4". It returns an empty string when
// nothing matches, so callers that want a later feature pass the text starting at that feature.
QString field(const QString& text, const QString& name) {
    const QRegularExpression re(QStringLiteral("^  %1 \\([A-Za-z]+\\) = (.*)$").arg(name),
                                QRegularExpression::MultilineOption);
    return re.match(text).captured(1);
}

}  // namespace

class TestGisExport : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test. If the German locale is missing, the tests still run but then
    // only show that the files are right under the C locale.
    void initTestCase() {
        // Numbers in the files keep their point where the regional settings use a decimal comma.
        mCommaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (!mCommaLocale) qInfo("de_DE.UTF-8 is not installed: the files are written under the C locale");
    }

    // Builds one row for each format and each of the four quadrants, so 6 × 4 = 24 rows, named
    // like "gpkg north-east".
    void readBack_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QStringList>("openOptions");
        QTest::addColumn<bool>("hasCrs");
        QTest::addColumn<QString>("rlField");
        QTest::addColumn<QString>("streetField");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("x");

        // Field names and layer names differ per format, so each format carries the names that
        // ogrinfo will report for it.
        struct Format {
            ExportFormat format;
            const char* name;
            const char* file;
            const char* layer;
            QStringList openOptions;
            bool hasCrs;
            const char* rl;
            const char* street;
        };
        const QList<Format> formats{
            {ExportFormat::GeoPackage, "gpkg", "survey.gpkg", "measurements", {}, true, "rl", "street"},
            {ExportFormat::GeoJson, "geojson", "survey.geojson", "measurements", {}, true, "rl", "street"},
            {ExportFormat::Kml, "kml", "survey.kml", "measurements", {}, true, "rl", "street"},
            // A GPX file's waypoints are its layer "waypoints"; our fields are its extensions.
            {ExportFormat::Gpx, "gpx", "survey.gpx", "waypoints", {}, true, "ogr_rl", "ogr_street"},
            // A shapefile's and a CSV file's layer is named after the file.
            {ExportFormat::Shapefile, "shp", "survey.shp", "survey", {}, true, "rl", "street"},
            // A CSV file carries no reference system: its columns are longitude and latitude on WGS 84.
            {ExportFormat::Csv,
             "csv",
             "survey.csv",
             "survey",
             {"X_POSSIBLE_NAMES=longitude", "Y_POSSIBLE_NAMES=latitude", "AUTODETECT_TYPE=YES"},
             false,
             "rl",
             "street"},
        };
        // latitude and longitude are the text as the instrument stores it, and y and x are the
        // decimal degrees ogrinfo must show. The rows differ in hemisphere letters, in signs and
        // in the closing character after the number.
        struct Quadrant {
            const char* name;
            const char* latitude;
            const char* longitude;
            double y, x;
        };
        const QList<Quadrant> quadrants{
            {"north-east", "N+51.52413°", "O+007.46215°", 51.52413, 7.46215},
            {"north-west", "N+40.71280°", "W+074.00600°", 40.7128, -74.006},
            {"south-west", "S+33.92480}", "W+018.42410}", -33.9248, -18.4241},
            {"south-east", "-37.81360", "+144.96310", -37.8136, 144.9631},
        };
        for (const Format& f : formats) {
            for (const Quadrant& q : quadrants) {
                QTest::addRow("%s %s", f.name, q.name)
                    << int(f.format) << f.file << f.layer << f.openOptions << f.hasCrs << f.rl << f.street
                    << QString::fromUtf8(q.latitude) << QString::fromUtf8(q.longitude) << q.y << q.x;
            }
        }
    }

    // Each format read back by GDAL's own tool: the layer, WGS 84, the features, x = longitude.
    void readBack() {
        QFETCH(int, format);
        QFETCH(QString, file);
        QFETCH(QString, layer);
        QFETCH(QStringList, openOptions);
        QFETCH(bool, hasCrs);
        QFETCH(QString, rlField);
        QFETCH(QString, streetField);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(double, y);
        QFETCH(double, x);
        const QString ogr = QStandardPaths::findExecutable("ogrinfo");
        if (ogr.isEmpty()) QSKIP("ogrinfo (package gdal-bin) is not installed");

        // Five records: the row's position; a known record with the long street; one without a
        // position; one in degrees and minutes, which the run counts as unreadable; and a deleted
        // one, which must not be exported. So 4 are exported and 2 of those have no usable
        // position.
        TableSource source;
        source.records << measurement(250, latitude, longitude, "Ringstraße")
                       << measurement(123.4f, "N+51.52500°", "O+007.46300°", kStreet)
                       << measurement(99, {}, {}, "Ohne Position")
                       << measurement(98, "N 51 31.448", "E 007 27.729", "Grad und Minuten");
        DatabaseRecord deleted = measurement(1, "N+1.0°", "O+1.0°", "gelöscht");
        deleted.Deleted = true;
        source.records << deleted;

        QTemporaryDir dir;
        ExportOptions options;
        options.fileName = dir.filePath(file);
        options.format = static_cast<ExportFormat>(format);
        options.language = LNG_ENGLISH;
        ExportRun run(source, options);
        // The run's clock is replaced by a VirtualClock before run() is called.
        run.clock = std::make_shared<VirtualClock>();
        const ExportResult result = run.run();
        QCOMPARE(result.failure, ExportFailure::None);
        QCOMPARE(result.exported, 4);
        // Example: a format that keeps records without a position writes 4 features, 2 of them
        // without geometry, and leaves none out. Any other format writes 2 features and leaves 2
        // out. The feature count checked below follows the same choice.
        const bool keeps = keepsRecordsWithoutPosition(options.format);
        QCOMPARE(result.leftOut, keeps ? 0 : 2);
        QCOMPARE(result.withoutGeometry, keeps ? 2 : 0);
        QCOMPARE(result.unreadablePositions, 1);

        // Nothing but the file (and a shapefile's companions) is left in the folder.
        const QStringList left =
            QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        // The folder must hold exactly the files gisFileNames lists for the format: one for most
        // formats, and the companion files too for a shapefile. Any temporary file left behind
        // would raise the count.
        QCOMPARE(left.size(), gisFileNames(options.fileName, options.format).size());

        const OgrInfo info = ogrinfo(ogr, options.fileName, openOptions);
        QVERIFY2(info.ok, qPrintable(info.text));
        QVERIFY2(info.text.contains(QStringLiteral("Layer name: %1\n").arg(layer)), qPrintable(info.text));
        // Skipped for CSV, whose rows set hasCrs to false.
        if (hasCrs) QVERIFY2(info.text.contains(QLatin1String("ID[\"EPSG\",4326]")), qPrintable(info.text));
        QVERIFY2(info.text.contains(QStringLiteral("Feature Count: %1\n").arg(keeps ? 4 : 2)),
                 qPrintable(info.text));
        // The first POINT in the output belongs to the first record, the row's own position. The
        // optional "Z " accepts three-dimensional points. The first capture is x and the second is
        // y, so x must be the longitude.
        const QRegularExpression point(QStringLiteral("POINT (?:Z )?\\(([-0-9.e]+) ([-0-9.e]+)"));
        const QRegularExpressionMatch first = point.match(info.text);
        QVERIFY2(first.hasMatch(), qPrintable(info.text));
        QCOMPARE(first.captured(1).toDouble(), x);
        QCOMPARE(first.captured(2).toDouble(), y);

        // The second feature is the known record.
        const qsizetype second = info.text.indexOf(QRegularExpression("OGRFeature\\([^)]*\\):"),
                                                   info.text.indexOf("OGRFeature(") + 1);
        QVERIFY(second > 0);
        const QString known = info.text.mid(second);
        // The known record was built with the float 123.4f.
        QCOMPARE(field(known, rlField).toDouble(), 123.4);
        // The street must come back whole, with its non-ASCII letters and dashes.
        QCOMPARE(field(known, streetField), kStreet);
        // The time of day survives where the format has dates only (a shapefile).
        QVERIFY2(field(known, "time").contains("08:30:15"), qPrintable(field(known, "time")));
        // GPX gives our fields the "ogr_" prefix, as in the rl and street columns of its rows.
        QCOMPARE(field(known, format == int(ExportFormat::Gpx) ? "ogr_verdict" : "verdict"),
                 QStringLiteral("pass"));
    }

    // A full disk ends the run as a failure, whether the driver notices or not, and leaves no file behind:
    // the records would be deleted next.
    void fullDisk_data() {
        // One row per format, the same six formats as in readBack.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("gpkg") << int(ExportFormat::GeoPackage) << "survey.gpkg";
        QTest::newRow("geojson") << int(ExportFormat::GeoJson) << "survey.geojson";
        QTest::newRow("kml") << int(ExportFormat::Kml) << "survey.kml";
        QTest::newRow("gpx") << int(ExportFormat::Gpx) << "survey.gpx";
        QTest::newRow("shp") << int(ExportFormat::Shapefile) << "survey.shp";
        QTest::newRow("csv") << int(ExportFormat::Csv) << "survey.csv";
    }
    void fullDisk() {
        QFETCH(int, format);
        QFETCH(QString, file);
        // A small mounted file system. Without the right to mount it, the test is skipped rather
        // than failed.
        SmallDisk disk(48);
        if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
        TableSource source;
        // 400 records, each with the long street, so that the file outgrows the small disk.
        for (int i = 0; i < 400; ++i)
            source.records << measurement(100 + i, "N+51.52413°", "O+007.46215°", kStreet);
        ExportOptions options;
        options.fileName = disk.filePath(file);
        options.format = static_cast<ExportFormat>(format);
        // Deleting afterwards is asked for, so the test can show that a failed run leaves the
        // records on the device.
        options.clearAfterwards = true;
        ExportRun run(source, options);
        run.clock = std::make_shared<VirtualClock>();
        const ExportResult result = run.run();
        QCOMPARE(result.failure, ExportFailure::Other);
        QVERIFY(!result.cleared);
        // Not even a partial file or a shapefile companion may be left on the disk.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A shapefile is several files: each of them is in the way of a new one.
    void shapefileCompanionsInTheWay_data() {
        // Each row places one empty file of the shapefile's set in the folder.
        QTest::addColumn<QString>("existing");
        QTest::newRow("shp") << "survey.shp";
        QTest::newRow("dbf") << "survey.dbf";
        QTest::newRow("shx") << "survey.shx";
        QTest::newRow("prj") << "survey.prj";
        QTest::newRow("cpg") << "survey.cpg";
    }
    void shapefileCompanionsInTheWay() {
        QFETCH(QString, existing);
        QTemporaryDir dir;
        QFile f(dir.filePath(existing));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ExportOptions options;
        options.fileName = dir.filePath("survey.shp");
        options.format = ExportFormat::Shapefile;
        // With false as the second argument, the one existing file draws exactly one refusal,
        // which names it. With true, the same options draw none.
        const QStringList refused = ExportFileRules::refusals(options, false, LNG_ENGLISH);
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains(existing), qPrintable(refused.first()));
        QVERIFY(ExportFileRules::refusals(options, true, LNG_ENGLISH).isEmpty());
    }

    // The evaluation window's survey, saved as a GIS file: a name without a GIS extension gets ".gpkg".
    void surveyAsGisFile() {
        const QString ogr = QStandardPaths::findExecutable("ogrinfo");
        if (ogr.isEmpty()) QSKIP("ogrinfo (package gdal-bin) is not installed");
        // One record with a position and one without. The file name "survey" has no GIS extension,
        // so the file is read back as survey.gpkg.
        Survey survey;
        survey.instrument = "HRV 2600";
        survey.serialNumber = "352100101";
        survey.records << SurveyRecord::fromDatabaseRecord(
                              0, measurement(250, "S+33.92480°", "W+018.42410°", kStreet))
                       << SurveyRecord::fromDatabaseRecord(1, measurement(240, {}, {}, "Ohne Position"));
        QTemporaryDir dir;
        const GisFileResult result = saveSurveyAsGisFile(dir.filePath("survey"), survey, LNG_ENGLISH);
        QVERIFY2(result.written, qPrintable(result.error));
        QCOMPARE(result.withoutGeometry, 1);
        const OgrInfo info = ogrinfo(ogr, dir.filePath("survey.gpkg"), {});
        QVERIFY2(info.ok, qPrintable(info.text));
        // Two features but withoutGeometry 1: the record without a position is kept as a feature
        // with no point.
        QVERIFY(info.text.contains("Feature Count: 2\n"));
        // ogrinfo prints longitude before latitude.
        QVERIFY(info.text.contains("POINT (-18.4241 -33.9248)"));
        QCOMPARE(field(info.text, "street"), kStreet);
        QCOMPARE(field(info.text, "serial_number"), QStringLiteral("352100101"));
    }

private:
    // Whether initTestCase could set the German numeric locale.
    bool mCommaLocale = false;
};

// Creates a QCoreApplication-based main function, so no GUI is needed.
QTEST_GUILESS_MAIN(TestGisExport)
#include "tst_gisexport.moc"
