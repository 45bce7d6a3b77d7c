// lumora export and the files already there: nothing is replaced or deleted unasked, every file in the way
// is named, and a name whose extension does not fit the format is a usage error. Run in-process on the
// driver's simulated instrument.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "InProcessCli.h"
#include "SettingsFolder.h"

namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened, so comparing a
// deleted file against its earlier content fails with a readable value.
QByteArray bytesOf(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only if the file opens and every byte is written; a short write fails the row before the
// command runs.
bool writeFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Content that differs for each file name, e.g. "earlier out.xlsx", so a file overwritten with a
// neighbour's bytes is caught as well.
QByteArray earlier(const QString& name) { return "earlier " + name.toUtf8(); }

}  // namespace

class TestExportFiles : public QObject {
    Q_OBJECT

    SettingsFolder mSettings;

private slots:
    // Qt Test calls init before each test function and each data row, so every row starts from
    // freshly renewed settings.
    void init() { QVERIFY(mSettings.renew()); }

    // Each row lists the files placed in the directory before exporting to DIR/out.xlsx, the
    // expected exit code (2 when refused), the files the error output must name, those that must
    // keep their earlier bytes and those the run must delete.
    void filesInTheWay_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("options");  // after --output DIR/out.xlsx
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("named");      // files the messages name
        QTest::addColumn<QStringList>("unchanged");  // files as they were before
        QTest::addColumn<QStringList>("gone");
        const QStringList none;
        QTest::newRow("output") << QStringList{"out.xlsx"} << none << 2 << QStringList{"out.xlsx"}
                                << QStringList{"out.xlsx"} << none;
        QTest::newRow("output, --force")
            << QStringList{"out.xlsx"} << QStringList{"--force"} << 0 << none << none << none;
        QTest::newRow("PCX5 file") << QStringList{"out_gps.wpt"} << QStringList{"--gps", "pcx5"} << 2
                                   << QStringList{"out_gps.wpt"} << QStringList{"out_gps.wpt"} << none;
        QTest::newRow("PCX5 file, --force")
            << QStringList{"out_gps.wpt"} << QStringList{"--gps", "pcx5", "--force"} << 0 << none << none
            << none;
        QTest::newRow("output and comma-delimited file")
            << QStringList{"out.xlsx", "out_gps.txt"} << QStringList{"--gps", "fugawi"} << 2
            << QStringList{"out.xlsx", "out_gps.txt"} << QStringList{"out.xlsx", "out_gps.txt"} << none;
        // Without --gps an earlier out_gps.txt is in the way of the export, and with --force (next
        // row) it is deleted rather than kept.
        QTest::newRow("earlier GPS file, no --gps")
            << QStringList{"out_gps.txt"} << none << 2 << QStringList{"out_gps.txt"}
            << QStringList{"out_gps.txt"} << none;
        QTest::newRow("earlier GPS file, no --gps, --force")
            << QStringList{"out_gps.txt"} << QStringList{"--force"} << 0 << none << none
            << QStringList{"out_gps.txt"};
        // An earlier out_gps.wpt without --gps is neither named nor touched, unlike the .txt file
        // in the rows above.
        QTest::newRow("earlier PCX5 file, no --gps")
            << QStringList{"out_gps.wpt"} << none << 0 << none << QStringList{"out_gps.wpt"} << none;
        QTest::newRow("a file of another export beside it")
            << QStringList{"out.txt"} << none << 0 << none << QStringList{"out.txt"} << none;
    }
    void filesInTheWay() {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, named);
        QFETCH(QStringList, unchanged);
        QFETCH(QStringList, gone);
        // The temporary directory is removed when the row ends, so each row sees only the files it
        // writes itself.
        QTemporaryDir dir;
        for (const QString& name : existing) QVERIFY(writeFile(dir.filePath(name), earlier(name)));

        const CliRun run =
            runLumora(QStringList{"export", "--simulation", "--output", dir.filePath("out.xlsx")} + options);
        // QVERIFY2 rather than QCOMPARE so a wrong exit code also prints the error output.
        QVERIFY2(run.code == exitCode, qPrintable(QString("exit %1: %2").arg(run.code).arg(run.err)));
        // The messages give paths with native separators, while filePath uses forward slashes, so
        // the path is converted before searching.
        for (const QString& name : named)
            QVERIFY2(run.err.contains(QDir::toNativeSeparators(dir.filePath(name))), qPrintable(run.err));
        // one line for each, then the pointer to the command's help
        if (exitCode == 2) QCOMPARE(run.err.count('\n'), named.size() + 1);
        for (const QString& name : unchanged) QCOMPARE(bytesOf(dir.filePath(name)), earlier(name));
        for (const QString& name : gone) QVERIFY(!QFileInfo::exists(dir.filePath(name)));
        // On success the workbook must start with "PK", the zip signature of an xlsx file, and
        // stdout must be exactly the count line.
        if (exitCode == 0) {
            QVERIFY(bytesOf(dir.filePath("out.xlsx")).startsWith("PK"));
            QCOMPARE(run.out, QString("5 Sets of Data have been exported successfully\n"));
        } else {
            // A refused run prints nothing to stdout, and a workbook that was not there before
            // must not have been created.
            QVERIFY(run.out.isEmpty());
            if (!existing.contains("out.xlsx")) QVERIFY(!QFileInfo::exists(dir.filePath("out.xlsx")));
        }
    }

    // The format follows the name; a name that promises another content is refused before anything is
    // opened or written.
    void extensions_data() {
        // The message is matched as a substring, so a prefix such as "export must end in one of"
        // is enough, and an empty message matches any error output.
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Signatures of the formats: "PK" for the zip workbook, "SQLite format 3" for GeoPackage,
        // "{" for GeoJSON, "Record\t" for the tab-separated text.
        QTest::addColumn<QByteArray>("start");  // of the file written
        const QStringList none;
        QTest::newRow("workbook from the name") << none << "x.xlsx" << 0 << "" << QByteArray("PK");
        QTest::newRow("text from the name") << none << "x.txt" << 0 << "" << QByteArray("Record\t");
        // Upper case in both the format value and the extension is accepted.
        QTest::newRow("text chosen, upper-case name")
            << QStringList{"--format", "TEXT"} << "x.TXT" << 0 << "" << QByteArray("Record\t");
        // Without --format a name outside the listed extensions is refused with the whole list.
        QTest::newRow("old workbook name")
            << none << "old.xls" << 2 << "old.xls must end in one of these extensions: .xlsx, .txt, .gpkg, .geojson, .kml, .gpx, .shp, .csv."
            << QByteArray();
        QTest::newRow("no extension") << none << "export" << 2 << "export must end in one of" << QByteArray();
        QTest::newRow("GeoPackage from the name") << none << "x.gpkg" << 0 << "" << QByteArray("SQLite format 3");
        QTest::newRow("GeoJSON chosen")
            << QStringList{"--format", "geojson"} << "x.geojson" << 0 << "" << QByteArray("{");
        // With --format the name must carry that format's own extension, even when it would be
        // valid for another format.
        QTest::newRow("shapefile chosen, GeoPackage name")
            << QStringList{"--format", "shp"} << "x.gpkg" << 2 << "it must end in .shp." << QByteArray();
        QTest::newRow("text chosen, workbook name")
            << QStringList{"--format", "text"} << "x.xlsx" << 2
            << "x.xlsx does not match the chosen format: it must end in .txt." << QByteArray();
        QTest::newRow("workbook chosen, text name")
            << QStringList{"--format", "xlsx"} << "x.txt" << 2
            << "x.txt does not match the chosen format: it must end in .xlsx." << QByteArray();
        QTest::newRow("workbook chosen, old workbook name")
            << QStringList{"--format", "xlsx"} << "old.xls" << 2 << "old.xls does not match the chosen format"
            << QByteArray();
    }
    void extensions() {
        QFETCH(QStringList, format);
        QFETCH(QString, name);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        const QString output = dir.filePath(name);
        // An empty format list leaves the choice of format to the file name.
        const CliRun run = runLumora(QStringList{"export", "--simulation", "--output", output} + format);
        QVERIFY2(run.code == exitCode, qPrintable(QString("exit %1: %2").arg(run.code).arg(run.err)));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // On refusal the directory must be wholly empty, hidden entries included, so a leftover
        // temporary or lock file also fails the row.
        if (exitCode == 0)
            QVERIFY(bytesOf(output).startsWith(start));
        else
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), {});
    }

    void messagesInTheChosenLanguage_data() {
        QTest::addColumn<QString>("language");
        // Both columns hold the whole first line of error output, with DIR standing for the
        // temporary directory's native path.
        QTest::addColumn<QString>("exists");
        QTest::addColumn<QString>("extension");
        QTest::newRow("de") << "de"
                            << "Die Datei DIR/out.txt existiert bereits; --force ersetzt sie."
                            << "Der Dateiname DIR/old.xls muss auf eine dieser Endungen enden: .xlsx, .txt, .gpkg, .geojson, .kml, .gpx, .shp, .csv.";
        QTest::newRow("fr") << "fr"
                            << "Le fichier DIR/out.txt existe déjà ; --force le remplace."
                            << "Le nom de fichier DIR/old.xls doit se terminer par l'une de ces extensions : "
                               ".xlsx, .txt, .gpkg, .geojson, .kml, .gpx, .shp, .csv.";
        QTest::newRow("it") << "it"
                            << "Il file DIR/out.txt esiste già; --force lo sostituisce."
                            << "Il nome del file DIR/old.xls deve terminare con una di queste estensioni: "
                               ".xlsx, .txt, .gpkg, .geojson, .kml, .gpx, .shp, .csv.";
    }
    void messagesInTheChosenLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, exists);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QString path = QDir::toNativeSeparators(dir.path());
        // An existing out.txt makes the first run a refusal because a file is in the way.
        QVERIFY(writeFile(dir.filePath("out.txt"), "earlier"));
        CliRun run = runLumora(
            {"export", "--simulation", "--language", language, "--output", dir.filePath("out.txt")});
        QCOMPARE(run.code, 2);
        // Appending the newline requires the message to be the entire first line, not just its
        // start.
        QVERIFY2(run.err.startsWith(exists.replace("DIR", path) + '\n'), qPrintable(run.err));
        // The second run needs no existing file: the .xls name alone is refused.
        run = runLumora(
            {"export", "--simulation", "--language", language, "--output", dir.filePath("old.xls")});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.startsWith(extension.replace("DIR", path) + '\n'), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestExportFiles)
#include "tst_exportfiles.moc"
