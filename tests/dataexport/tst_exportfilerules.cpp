// Which names fit which export format, which files an export would replace or delete, and the GPS file of
// an earlier export: deleted by a run that wrote its own files, kept by one that failed before.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ExportFileRules.h"
#include "Language.h"

namespace {

using Rules = ExportFileRules;

// An instrument of three records, one with a position, that can fail at a chosen step.
struct ListSource : ExportSource {
    // How many records recordCount reports; the empty-database row sets it to 0, and every other
    // test keeps 3.
    int count = 3;
    // Each call below recomputes ok from this string, so success() reports only the most recent
    // call: with "serial" it is false right after serialNumber, and shortVersion sets it back to
    // true.
    QString failAt;  // "serial", "count" or "record"
    bool ok = true;

    // The comma operator first stores whether this step fails, then returns the serial number
    // unchanged, so the value comes back even on a failing step.
    QString serialNumber() override { return ok = failAt != "serial", "352100101"; }
    QString shortVersion() override { return ok = true, "HRV-F1 1.12"; }
    QString deviceName() override { return "HRV 2100+"; }
    bool has15mData() override { return false; }
    int recordCount() override { return ok = failAt != "count", count; }
    // With failAt "record", every record read fails, so a run stops at record 0. Record n is dated
    // 8:30+n UTC, and its RL is 200+n.
    void record(int n, DatabaseRecord& r) override {
        ok = failAt != "record";
        r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30 + n), Qt::UTC);
        r.RL = 200 + n;
        r.Qd = 150;
        r.AverageCounter = 1;
        // Only record 0 carries a position, so exactly one record gives a waypoint file something
        // to hold.
        if (n == 0) {
            r.GPSB = QString::fromUtf8("N+47.12345°");
            r.GPSL = QString::fromUtf8("O+008.5°");
        }
    }
    // Removing and refreshing do nothing, so a deleting run leaves the count as it was.
    void removeRecord(int) override {}
    void refresh() override {}
    bool success() override { return ok; }
};

// A missing file reads as "<missing>" rather than as empty, so it can never compare equal to the
// bytes a test expects.
QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the file opens and every byte is written.
bool writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "fugawi" stands for the comma-delimited format. Any other name, the empty one included, means no
// waypoint file was asked for.
std::optional<WaypointFormat> gpsOption(const QString& name) {
    if (name == "pcx5") return WaypointFormat::Pcx5;
    if (name == "fugawi") return WaypointFormat::CommaDelimited;
    return std::nullopt;
}

// Every name other than "csv", "gpkg" and "text" falls to Workbook, so "xlsx" maps there too.
ExportFormat formatOf(const QString& name) {
    if (name == "csv") return ExportFormat::Csv;
    if (name == "gpkg") return ExportFormat::GeoPackage;
    return name == "text" ? ExportFormat::Text : ExportFormat::Workbook;
}

}  // namespace

// Checks ExportFileRules' choice of format, the refusals before a run, and the files a run
// touches; it also checks that ExportRun deletes an earlier GPS file only after a successful
// write.
class TestExportFileRules : public QObject {
    Q_OBJECT

private slots:
    // The format follows the name's extension; a name that promises another content is refused.
    void chooseFormat_data() {
        QTest::addColumn<QString>("asked");  // empty: from the name
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("format");  // empty: refused
        QTest::addColumn<QString>("message");
        // The shared tail of every message about a missing or unknown extension. Rows only check
        // that the problem contains their message, so each row may quote just a part of it.
        const QString both =
            "must end in one of these extensions: .xlsx, .txt, .gpkg, .geojson, .kml, .gpx, .shp, .csv.";
        QTest::newRow("text") << ""
                              << "/data/export.txt"
                              << "text"
                              << "";
        // The extension is compared without regard to case: EXPORT.TXT chooses text.
        QTest::newRow("text, upper case") << ""
                                          << "/data/EXPORT.TXT"
                                          << "text"
                                          << "";
        QTest::newRow("workbook") << ""
                                  << "/data/export.xlsx"
                                  << "xlsx"
                                  << "";
        QTest::newRow("workbook, mixed case") << ""
                                              << "/data/Export.XlsX"
                                              << "xlsx"
                                              << "";
        // Only the part after the last point counts: run.2.txt.xlsx is a workbook.
        QTest::newRow("points before the extension") << ""
                                                     << "/data/run.2.txt.xlsx"
                                                     << "xlsx"
                                                     << "";
        // .xls is not on the list, so the name is refused even though it looks like a workbook.
        QTest::newRow("old workbook extension") << ""
                                                << "/data/old.xls"
                                                << ""
                                                << "The file name /data/old.xls " + both;
        QTest::newRow("comma-separated extension") << ""
                                                   << "/data/x.CSV"
                                                   << "csv"
                                                   << "";
        QTest::newRow("GeoPackage") << ""
                                    << "/data/x.gpkg"
                                    << "gpkg"
                                    << "";
        // An asked-for format that differs from the name's extension is refused, even when the
        // extension is valid on its own.
        QTest::newRow("GeoPackage chosen, workbook name") << "gpkg"
                                                          << "/data/x.xlsx"
                                                          << ""
                                                          << "it must end in .gpkg.";
        // These rows expect the name followed by the shared tail, without checking how the message
        // starts.
        QTest::newRow("no extension") << ""
                                      << "/data/export"
                                      << ""
                                      << "/data/export " + both;
        QTest::newRow("txt without a point") << ""
                                             << "/data/exporttxt"
                                             << ""
                                             << "/data/exporttxt " + both;
        // The extension must belong to the last component: a folder named data.txt does not make
        // its contents text.
        QTest::newRow("extension of the folder only") << ""
                                                      << "/data.txt/export"
                                                      << ""
                                                      << "/data.txt/export " + both;
        // A name made only of a point and an extension is refused, as if it had no extension at
        // all.
        QTest::newRow("a name that is all extension") << ""
                                                      << "/data/.xlsx"
                                                      << ""
                                                      << "/data/.xlsx " + both;
        QTest::newRow("text chosen, text name") << "text"
                                                << "/data/x.txt"
                                                << "text"
                                                << "";
        QTest::newRow("text chosen, workbook name")
            << "text"
            << "/data/x.xlsx"
            << ""
            << "The file name /data/x.xlsx does not match the chosen format: it must end in .txt.";
        QTest::newRow("workbook chosen, workbook name") << "xlsx"
                                                        << "/data/x.XLSX"
                                                        << "xlsx"
                                                        << "";
        QTest::newRow("workbook chosen, text name") << "xlsx"
                                                    << "/data/x.txt"
                                                    << ""
                                                    << "/data/x.txt does not match the chosen format: it "
                                                       "must end in .xlsx.";
        // When a format is asked for, .xls gets the mismatch message rather than the list of
        // extensions.
        QTest::newRow("workbook chosen, old workbook name") << "xlsx"
                                                            << "/data/old.xls"
                                                            << ""
                                                            << "/data/old.xls does not match";
        QTest::newRow("text chosen, no extension") << "text"
                                                   << "/data/export"
                                                   << ""
                                                   << "/data/export does not match";
    }
    // An empty "asked" becomes nullopt, so the format is taken from the name alone. An empty
    // expected format means a refusal, and the problem text must then contain the row's message.
    // Otherwise the chosen format must match, and the problem text must be empty; QVERIFY2 prints
    // the problem if no format was chosen.
    void chooseFormat() {
        QFETCH(QString, asked);
        QFETCH(QString, fileName);
        QFETCH(QString, format);
        QFETCH(QString, message);
        const std::optional<ExportFormat> askedFormat =
            asked.isEmpty() ? std::nullopt : std::optional<ExportFormat>(formatOf(asked));
        const Rules::FormatChoice choice = Rules::chooseFormat(fileName, askedFormat, LNG_ENGLISH);
        if (format.isEmpty()) {
            QVERIFY(!choice.format);
            QVERIFY2(choice.problem.contains(message), qPrintable(choice.problem));
        } else {
            QVERIFY2(choice.format, qPrintable(choice.problem));
            QCOMPARE(*choice.format, formatOf(format));
            QVERIFY(choice.problem.isEmpty());
        }
    }

    // The same refusal for an existing output file, once in each of the four languages. DIR stands
    // for the temporary folder and is replaced with its native path before comparing.
    void refusalInEveryLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << int(LNG_GERMAN)
                                << "Die Datei DIR/out.txt existiert bereits; --force ersetzt sie.";
        QTest::newRow("English") << int(LNG_ENGLISH)
                                 << "The file DIR/out.txt already exists; --force replaces it.";
        QTest::newRow("French") << int(LNG_FRENCH)
                                << "Le fichier DIR/out.txt existe déjà ; --force le remplace.";
        QTest::newRow("Italian") << int(LNG_ITALIAN)
                                 << "Il file DIR/out.txt esiste già; --force lo sostituisce.";
    }
    void refusalInEveryLanguage() {
        QFETCH(int, language);
        QFETCH(QString, text);
        QTemporaryDir dir;
        ExportOptions o;
        o.fileName = dir.filePath("out.txt");
        o.format = ExportFormat::Text;
        // The file must exist before refusals is asked; force is false, so exactly one message
        // comes back.
        QVERIFY(writeFile(o.fileName, "earlier"));
        QCOMPARE(Rules::refusals(o, false, language),
                 QStringList{text.replace("DIR", QDir::toNativeSeparators(dir.path()))});
    }

    // Every file in the way is named, each once; --force lets the run replace or delete what it may.
    void refusals_data() {
        // A trailing "@" also marks a symbolic link to nowhere.
        QTest::addColumn<QStringList>("existing");  // "name", "name/" for a folder, "name!" write-protected
        QTest::addColumn<QString>("gps");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QStringList>("messages");
        // Both templates take the file name as %1. DIR is replaced with the native path later, in
        // refusals().
        const QString replaced = "The file DIR/%1 already exists; --force replaces it.";
        const QString deleted =
            "The GPS file DIR/%1 of an earlier export would be deleted; --force deletes it.";
        QTest::newRow("nothing there") << QStringList{} << "" << false << QStringList{};
        QTest::newRow("output") << QStringList{"out.xlsx"} << "" << false
                                << QStringList{replaced.arg("out.xlsx")};
        QTest::newRow("output, forced") << QStringList{"out.xlsx"} << "" << true << QStringList{};
        QTest::newRow("PCX5 file") << QStringList{"out_gps.wpt"} << "pcx5" << false
                                   << QStringList{replaced.arg("out_gps.wpt")};
        QTest::newRow("comma-delimited file")
            << QStringList{"out_gps.txt"} << "fugawi" << false << QStringList{replaced.arg("out_gps.txt")};
        QTest::newRow("output and GPS file, both named")
            << QStringList{"out.xlsx", "out_gps.wpt"} << "pcx5" << false
            << QStringList{replaced.arg("out.xlsx"), replaced.arg("out_gps.wpt")};
        QTest::newRow("output and GPS file, forced")
            << QStringList{"out.xlsx", "out_gps.wpt"} << "pcx5" << true << QStringList{};
        // Without --gps, an existing out_gps.txt would be deleted, so it is refused unless the run
        // is forced.
        QTest::newRow("earlier GPS file without --gps")
            << QStringList{"out_gps.txt"} << "" << false << QStringList{deleted.arg("out_gps.txt")};
        QTest::newRow("earlier GPS file without --gps, forced")
            << QStringList{"out_gps.txt"} << "" << true << QStringList{};
        // The file a PCX5 export writes is not the one an export without GPS file deletes.
        QTest::newRow("PCX5 file of an earlier export without --gps")
            << QStringList{"out_gps.wpt"} << "" << false << QStringList{};
        // A PCX5 export writes out_gps.wpt and deletes nothing, so an out_gps.txt in the folder
        // raises no message.
        QTest::newRow("comma-delimited file of an earlier export with PCX5")
            << QStringList{"out_gps.txt"} << "pcx5" << false << QStringList{};
        // --force does not help against a folder: replacing or deleting it stays refused.
        QTest::newRow("a folder in the output's place")
            << QStringList{"out.xlsx/"} << "" << true << QStringList{"DIR/out.xlsx is a folder, not a file."};
        QTest::newRow("a folder in the earlier GPS file's place")
            << QStringList{"out_gps.txt/"} << "" << true
            << QStringList{"DIR/out_gps.txt is a folder, not a file."};
        // A dangling link counts as an existing file and is refused like one.
        QTest::newRow("a link to nowhere in the output's place")
            << QStringList{"out.xlsx@"} << "" << false << QStringList{replaced.arg("out.xlsx")};
        // Write protection is reported even when forced, since the run may neither replace nor
        // delete the file.
        QTest::newRow("write-protected output, forced")
            << QStringList{"out.xlsx!"} << "" << true
            << QStringList{"The file DIR/out.xlsx is write-protected; it is neither replaced nor deleted."};
        QTest::newRow("write-protected earlier GPS file, forced")
            << QStringList{"out_gps.txt!"} << "" << true
            << QStringList{
                   "The file DIR/out_gps.txt is write-protected; it is neither replaced nor deleted."};
    }
    // Builds the folder as the row describes, then asks for the refusals about out.xlsx. The
    // messages must match in order, output file first.
    void refusals() {
        QFETCH(QStringList, existing);
        QFETCH(QString, gps);
        QFETCH(bool, force);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        // The name is taken by value so that chopping the marker leaves the row's list untouched.
        for (QString name : existing) {
            const QChar kind = name.back();
            if (kind == '/') {
                QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
            } else if (kind == '@') {
                // The link points at a path that is never created, so it exists only as a link.
                QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath(name.chopped(1))));
            } else {
                // The "!" marker is removed before writing, so the file gets its real name.
                if (kind == '!') name.chop(1);
                QVERIFY(writeFile(dir.filePath(name), "earlier"));
                if (kind == '!') {
                    QVERIFY(QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::ReadUser));
                    // The skip comes after the file is made read-only, because the superuser could
                    // write it anyway and no message would follow.
                    if (::geteuid() == 0) QSKIP("permissions do not bind the superuser");
                }
            }
        }
        ExportOptions o;
        // The output is always out.xlsx, so its GPS file is out_gps.wpt (PCX5) or out_gps.txt
        // (comma-delimited or none).
        o.fileName = dir.filePath("out.xlsx");
        o.waypoints = gpsOption(gps);
        // The temporary path is substituted only now, since it is unknown when the rows are
        // written.
        messages.replaceInStrings("DIR", QDir::toNativeSeparators(dir.path()));
        QCOMPARE(Rules::refusals(o, force, LNG_ENGLISH), messages);
    }

    void files_data() {
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no GPS file") << ""
                                     << "/data/road_gps.txt" << true;
        QTest::newRow("PCX5") << "pcx5"
                              << "/data/road_gps.wpt" << false;
        QTest::newRow("comma-delimited") << "fugawi"
                                         << "/data/road_gps.txt" << false;
    }
    // files() lists the output first, then the GPS file. The GPS file's name keeps the output name
    // only up to its first point: road.2.xlsx gives road_gps.txt, or road_gps.wpt with PCX5. It is
    // deleted when no waypoints are asked for, and written otherwise.
    void files() {
        QFETCH(QString, gps);
        QFETCH(QString, second);
        QFETCH(bool, deleted);
        ExportOptions o;
        o.fileName = "/data/road.2.xlsx";
        o.waypoints = gpsOption(gps);
        using F = Rules::File;
        QCOMPARE(Rules::files(o),
                 (QList<F>{F{"/data/road.2.xlsx", Rules::Action::Write},
                           F{second, deleted ? Rules::Action::Delete : Rules::Action::Write}}));
    }

    // The GPS file of an earlier export goes once the new measurement file is in place, and only then: a run
    // that fails, or finds no record, leaves every file as it was.
    void earlierGpsFile_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("outputInTheWay");        // a folder where the measurement file goes
        QTest::addColumn<QString>("earlierAfterwards");  // "kept", "deleted" or "replaced"
        QTest::newRow("text, no GPS file") << "text"
                                           << ""
                                           << "" << 3 << false << "deleted";
        QTest::newRow("workbook, no GPS file") << "xlsx"
                                               << ""
                                               << "" << 3 << false << "deleted";
        // With the comma-delimited format, the run writes road_gps.txt anew, so the earlier file
        // is replaced rather than deleted.
        QTest::newRow("comma-delimited file asked for") << "text"
                                                        << "fugawi"
                                                        << "" << 3 << false << "replaced";
        // PCX5 writes road_gps.wpt, so the earlier road_gps.txt is left as it was.
        QTest::newRow("PCX5 file asked for") << "text"
                                             << "pcx5"
                                             << "" << 3 << false << "kept";
        // The source fails at the step named here, so the run fails before the measurement file is
        // in place, and the earlier GPS file must survive.
        QTest::newRow("instrument silent from the start") << "text"
                                                          << ""
                                                          << "serial" << 3 << false << "kept";
        QTest::newRow("no record count") << "text"
                                         << ""
                                         << "count" << 3 << false << "kept";
        QTest::newRow("instrument silent at the first record") << "xlsx"
                                                               << ""
                                                               << "record" << 3 << false << "kept";
        // A folder with the output's name makes creating the measurement file fail.
        QTest::newRow("measurement file cannot be created") << "text"
                                                            << ""
                                                            << "" << 3 << true << "kept";
        QTest::newRow("workbook cannot be created") << "xlsx"
                                                    << ""
                                                    << "" << 3 << true << "kept";
        // An empty database is not a failure, yet it writes nothing, so the earlier GPS file
        // stays.
        QTest::newRow("empty database") << "text"
                                        << ""
                                        << "" << 0 << false << "kept";
    }
    // Writes an earlier road_gps.txt, runs one export with the row's source and options, and then
    // checks the run's failure and what became of that earlier file.
    void earlierGpsFile() {
        QFETCH(QString, format);
        QFETCH(QString, gps);
        QFETCH(QString, failAt);
        QFETCH(int, count);
        QFETCH(bool, outputInTheWay);
        QFETCH(QString, earlierAfterwards);
        QTemporaryDir dir;
        ExportOptions o;
        o.format = formatOf(format);
        // Both output names have the stem "road", so both point at the same earlier road_gps.txt.
        o.fileName = dir.filePath(format == "text" ? "road.txt" : "road.xlsx");
        o.waypoints = gpsOption(gps);
        const QString earlier = dir.filePath("road_gps.txt");
        QVERIFY(writeFile(earlier, "earlier waypoints"));
        // Creates a folder under the output's file name, in the place where the output goes.
        if (outputInTheWay) QVERIFY(QDir(dir.path()).mkdir(QFileInfo(o.fileName).fileName()));
        ListSource source;
        source.count = count;
        source.failAt = failAt;
        const ExportResult result = ExportRun(source, o).run();
        // Only a failing source step or a blocked output counts as failure; the empty database
        // does not.
        const bool failed = !failAt.isEmpty() || outputInTheWay;
        QCOMPARE(result.failure != ExportFailure::None, failed);
        // Kept means the earlier bytes are unchanged, deleted means the file is gone, and replaced
        // means it now starts with the waypoint writer's header.
        if (earlierAfterwards == "kept")
            QCOMPARE(bytesOf(earlier), QByteArray("earlier waypoints"));
        else if (earlierAfterwards == "deleted")
            QVERIFY(!QFileInfo::exists(earlier));
        else
            QVERIFY2(bytesOf(earlier).startsWith("# Autogenerated Waypoint File"),
                     bytesOf(earlier).constData());
        // The output must exist only when the run succeeded and had records to write.
        if (!failed && count > 0) QVERIFY(QFileInfo(o.fileName).isFile());
    }

    // Like the writers, which replace no write-protected file, the run deletes none.
    void writeProtectedEarlierGpsFileStays() {
        // Run as superuser, the read-only bit would not stop the deletion.
        if (::geteuid() == 0) QSKIP("permissions do not bind the superuser");
        QTemporaryDir dir;
        ExportOptions o;
        o.format = ExportFormat::Text;
        o.fileName = dir.filePath("road.txt");
        const QString earlier = dir.filePath("road_gps.txt");
        QVERIFY(writeFile(earlier, "earlier waypoints"));
        // The file is read-only, yet the run must still report no failure, and the earlier file
        // must keep its bytes.
        QVERIFY(QFile::setPermissions(earlier, QFile::ReadOwner | QFile::ReadUser));
        ListSource source;
        // The default source gives three records without failing, and no waypoints are asked for,
        // so the run would otherwise delete road_gps.txt.
        QCOMPARE(ExportRun(source, o).run().failure, ExportFailure::None);
        QCOMPARE(bytesOf(earlier), QByteArray("earlier waypoints"));
    }
};

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestExportFileRules)
#include "tst_exportfilerules.moc"
