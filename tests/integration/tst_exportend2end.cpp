// lumora export against the virtual instrument: the files it writes, byte for byte, and what reaches the
// instrument when the export fails or succeeds with --clear.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "Devsim.h"
#include "FileContents.h"

namespace {

// Dates and numbers follow the system's regional settings; the expected files were made under C.UTF-8.
using Run = ProgramRun;

// Sets LC_ALL and LANG for the child to C.UTF-8, unless a test asks for another locale. No
// --language is passed here, unlike the other command tests.
Run lumora(const QStringList& arguments, const QString& locale = "C.UTF-8") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    return runProgram(QStringLiteral(LUMORA_PATH), arguments, env);
}

// This folder holds the fixture records and the expected files for each one.
const QString kData = QStringLiteral(LUMORA_TEST_DATA "/export/");

// Every cell of a workbook as kind and value, one line per row; the date column (the second) as its kind
// only, since its text follows the regional settings. Read by Debian's Python, which has openpyxl.
QStringList workbookCells(const QString& fileName) {
    // For each row the script prints a Python list with each cell as its type name, a colon and
    // its value; the second column shows only its type. A float 245.5 appears as 'float:245.5' and
    // an empty cell as 'NoneType:None'.
    const QString script = R"(
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):
    print([type(v).__name__ + ('' if i == 1 else ':' + str(v)) for i, v in enumerate(row)])
)";
    QProcess python;
    // Python runs from the fixed path /usr/bin/python3. On failure the result is a one-line list
    // holding the error, so the size comparison fails and shows it.
    python.start("/usr/bin/python3", {"-c", script, fileName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {"python failed: " + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

class TestExportEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Each row gives a fixture, the model the simulator acts as, the waypoint format for --gps and
    // the suffix of the waypoint file lumora writes beside the output.
    void filesAsExpected_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("gps");
        QTest::addColumn<QString>("gpsSuffix");
        QTest::newRow("older firmware, comma-delimited waypoints") << "gen1"
                                                                   << "2100"
                                                                   << "fugawi"
                                                                   << "_gps.txt";
        QTest::newRow("newer firmware, PCX5 waypoints") << "gen2"
                                                        << "2600"
                                                        << "pcx5"
                                                        << "_gps.wpt";
    }
    void filesAsExpected() {
        QFETCH(QString, fixture);
        QFETCH(QString, model);
        QFETCH(QString, gps);
        QFETCH(QString, gpsSuffix);
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", model, "--records", kData + fixture + ".json"}),
                 qPrintable(devsim.errorString()));
        // The output name is built from the fixture. The waypoint file is looked for under the
        // same base name with gpsSuffix, so gen1.txt sits beside gen1_gps.txt.
        const QString output = dir.filePath(fixture + ".txt");
        const Run r = lumora({"export", "--port", devsim.port(), "--output", output, "--gps", gps});
        QCOMPARE(r.exitCode, 0);
        // Each fixture exports four records.
        QCOMPARE(r.out, QString("4 Sets of Data have been exported successfully\n"));
        QString diff = FileContents::firstDifference(
            FileContents::bytesOf(output), FileContents::bytesOf(kData + fixture + "_expected.txt"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        diff =
            FileContents::firstDifference(FileContents::bytesOf(dir.filePath(fixture + gpsSuffix)),
                                          FileContents::bytesOf(kData + fixture + "_expected" + gpsSuffix));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Most operators run German, French or Italian settings: the workbook must hold the same cells there as
    // under C, and the comma-delimited waypoints must stay eleven fields with the same positions.
    void sameFilesUnderEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C.UTF-8";
        QTest::newRow("German") << "de_DE.UTF-8";
        QTest::newRow("French") << "fr_FR.UTF-8";
        QTest::newRow("Italian") << "it_IT.UTF-8";
    }
    void sameFilesUnderEveryLocale() {
        QFETCH(QString, locale);
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2100", "--records", kData + "gen1.json"}),
                 qPrintable(devsim.errorString()));
        // The data tag names the files, for example "locale-German.xlsx" and
        // "locale-German_gps.txt", so the rows do not overwrite each other's output.
        const QString name = "locale-" + QString::fromUtf8(QTest::currentDataTag());
        const QString output = dir.filePath(name + ".xlsx");
        const Run r =
            lumora({"export", "--port", devsim.port(), "--output", output, "--gps", "fugawi"}, locale);
        QCOMPARE(r.exitCode, 0);
        const QStringList cells = workbookCells(output);
        // Five lines: a header row and four records.
        QCOMPARE(cells.size(), 5);
        // These are the texts the first three records share; the fourth record has its own
        // location and street, followed by eight empty cells.
        const QString texts =
            "'str:Lünen', 'str:Lindenstr. 18, Nord', 'str:Kurve 90°', 'str:K. Weber', 'float:12.4', "
            "'str:A', 'str:Mittellinie', 'str:Nord', 'str:Typ II', 'str:EN 1436', ";
        const QString device = "'str:HRV-F1 1.12', 'int:352100101']";
        const QString none = "'NoneType:None', ";
        // mid(1) skips the header row. Each line must match exactly, so a locale that turned a
        // figure into text, such as 'str:137,25' for 'float:137.25', fails here.
        QCOMPARE(cells.mid(1),
                 QStringList({"['int:1', 'str', 'float:137.25', 'float:245.5', 'int:10', " + texts +
                                  "'str:N51.51234°   O007.46521°', 'int:21', 'int:71', " + device,
                              "['int:3', 'str', 'int:0', 'float:153.2', 'int:3', " + texts +
                                  "\"str:N 51 30'44°   O 7 27'55°\", 'int:-3', 'int:80', " + device,
                              "['int:4', 'str', 'int:98', 'int:120', 'int:1', " + texts +
                                  "'str:N51.6°   ', 'int:2', " + none + device,
                              "['int:5', 'str', 'int:150', 'int:300', 'int:1', 'str:Arnfeld', 'str:B 54', " +
                                  none.repeated(8) + "'str:N33.86°   W151.2°', " + none + none + device}));
        // The waypoint file must equal the one made under C, whatever the locale.
        const QString diff =
            FileContents::firstDifference(FileContents::bytesOf(dir.filePath(name + "_gps.txt")),
                                          FileContents::bytesOf(kData + "gen1_expected_gps.txt"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void clearDeletesEveryRecord_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("older firmware") << "2100"
                                        << "gen1";
        QTest::newRow("newer firmware") << "2600"
                                        << "gen2";
    }
    void clearDeletesEveryRecord() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        const QString state = dir.filePath(fixture + "-state.json");
        Devsim devsim;
        // --state names the file from which recordsRemaining is read after the run.
        QVERIFY2(devsim.start({"--model", model, "--records", kData + fixture + ".json", "--state", state}),
                 qPrintable(devsim.errorString()));
        const Run r = lumora({"export", "--port", devsim.port(), "--output",
                              dir.filePath(fixture + "-clear.xlsx"), "--clear"});
        QCOMPARE(r.exitCode, 0);
        // The simulator is stopped before its state file is read.
        devsim.stop();
        const QJsonObject s = QJsonDocument::fromJson(FileContents::bytesOf(state)).object();
        // toInt(-1) keeps a missing key or an unreadable file from passing as 0.
        QCOMPARE(s.value("recordsRemaining").toInt(-1), 0);
    }

    // What an export with --clear sends, counted by the virtual instrument: a newer instrument's 30 series
    // take one image download, its identification before reading, before deleting and after, and one "CD"
    // per series with nothing in between; an older instrument one "GM" and one "CM" per record and one "PM".
    // Both show each step's progress.
    void clearSendsWhatItNeedsAndNoMore_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("commands");  // from the first database command on, runs counted
        QTest::addColumn<QStringList>("progress");  // last progress line of each step
        QTest::newRow("older firmware") << "2100"
                                        << "25" << QStringList{"DS", "GM x25", "CM x25", "PM"}
                                        << QStringList{"25 of 25", "Deleting data from the device: 25 of 25"};
        QTest::newRow("newer firmware")
            << "2600"
            << "300" << QStringList{"GD 0", "GD 1", "GD 0", "CD x30", "GD 0"}
            << QStringList{"Receiving data: ", "300 of 300", "Deleting data from the device: 300 of 300"};
    }
    void clearSendsWhatItNeedsAndNoMore() {
        QFETCH(QString, model);
        QFETCH(QString, records);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, progress);
        const QString log = dir.filePath(model + "-counted.log");
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", model, "--generate", records, "--command-log", log}),
                 qPrintable(devsim.errorString()));
        const Run r = lumora(
            {"export", "--port", devsim.port(), "--output", dir.filePath(model + "-counted.txt"), "--clear"});
        devsim.stop();
        QCOMPARE(r.exitCode, 0);
        QStringList runs;
        QString last;
        int repeats = 0;
        // Adds the finished run to runs: a single command stays as it is, and repeats become "kind
        // xN", so 25 "GM" commands give "GM x25". Nothing is added before the first command.
        auto flush = [&] {
            if (!last.isEmpty())
                runs << (repeats > 1 ? QStringLiteral("%1 x%2").arg(last).arg(repeats) : last);
        };
        bool database = false;
        for (const QString& command : FileContents::commandsIn(log)) {
            // Once "DS" or "GD 0" has been seen, the flag stays set and every later command
            // counts; the commands before it are skipped.
            database = database || command == "DS" || command == "GD 0";
            if (!database) continue;
            // Commands that name a record or a series count as one kind.
            const QString kind = command.startsWith("GD") ? command : command.section(' ', 0, 0);
            if (kind == last) {
                ++repeats;
                continue;
            }
            flush();
            last = kind;
            repeats = 1;
        }
        // The last run is added after the loop, because no later command closes it.
        flush();
        QCOMPARE(runs, commands);
        // Each expected progress line only needs to appear somewhere in stderr.
        for (const QString& line : progress) QVERIFY2(r.err.contains(line), qPrintable(r.err));
    }

    void failedOutputDeletesNothing() {
        const QString log = dir.filePath("failed.log");
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2100", "--records", kData + "gen1.json", "--command-log", log}),
                 qPrintable(devsim.errorString()));
        // The folder does not exist, so writing the output fails after the records are read.
        const Run r = lumora({"export", "--port", devsim.port(), "--output",
                              dir.filePath("no/such/folder/out.txt"), "--clear"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("The following error appeared while exporting"));
        // The log is not empty, so the instrument was asked for its records, yet no command
        // starting with CM, PM or CD may appear.
        QVERIFY(!FileContents::commandsIn(log).isEmpty());
        for (const QString& command : FileContents::commandsIn(log))
            QVERIFY2(!command.startsWith("CM") && !command.startsWith("PM") && !command.startsWith("CD"),
                     qPrintable(command));
    }

    // An instrument that falls silent once its records are read: the first deletion goes unanswered and is
    // the last one asked for, the files stay, and the run says so.
    void silentBeforeDeletion_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("lastCommands");
        // count goes into the expected message "0 of N records"; lastCommands must be the tail of
        // the command log.
        QTest::addColumn<int>("count");  // records in the instrument, deleted ones included
        QTest::newRow("older firmware") << "2100"
                                        << "gen1" << QStringList{"CM 4"} << 5;
        // "CD" is never answered, so every series is asked for; the identification asked for next is what
        // goes unanswered.
        QTest::newRow("newer firmware")
            << "2600"
            << "gen2" << QStringList{"CD 2010-03-02 10:00:00", "CD 2010-03-01 09:00:00", "GD 0"} << 4;
    }
    void silentBeforeDeletion() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        QFETCH(QStringList, lastCommands);
        QFETCH(int, count);
        const QString log = dir.filePath(fixture + "-silent.log");
        const QString state = dir.filePath(fixture + "-silent.json");
        const QString output = dir.filePath(fixture + "-silent.txt");
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", model, "--records", kData + fixture + ".json",
                               "--silent-from-deletion", "--command-log", log, "--state", state}),
                 qPrintable(devsim.errorString()));
        // A read timeout of 500 ms lets the unanswered deletion end the run quickly.
        const Run r = lumora(
            {"export", "--port", devsim.port(), "--output", output, "--clear", "--read-timeout", "500"});
        devsim.stop();
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(
            r.err.contains(QString("stopped answering while its records were being deleted; 0 of %1 records")
                               .arg(count)),
            qPrintable(r.err));
        QVERIFY2(r.err.contains("The exported files are kept."), qPrintable(r.err));
        const QStringList commands = FileContents::commandsIn(log);
        // The last commands in the log must be exactly lastCommands, in that order.
        QCOMPARE(commands.mid(commands.size() - lastCommands.size()), lastCommands);
        // Four records remain in the simulator's state for both fixtures.
        QCOMPARE(QJsonDocument::fromJson(FileContents::bytesOf(state))
                     .object()
                     .value("recordsRemaining")
                     .toInt(-1),
                 4);
        // The export file written before the deletion still equals the expected one.
        QString diff = FileContents::firstDifference(
            FileContents::bytesOf(output), FileContents::bytesOf(kData + fixture + "_expected.txt"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // An instrument that takes "CD" and deletes nothing (it expects another time text): the unchanged
    // database shows that the deletion failed.
    void ignoredSeriesDeletion() {
        const QString state = dir.filePath("ignored.json");
        const QString output = dir.filePath("ignored.txt");
        Devsim devsim;
        QVERIFY2(devsim.start(
                     {"--model", "2600", "--records", kData + "gen2.json", "--ignore-cd", "--state", state}),
                 qPrintable(devsim.errorString()));
        const Run r = lumora({"export", "--port", devsim.port(), "--output", output, "--clear"});
        devsim.stop();
        QCOMPARE(r.exitCode, 1);
        // Standard output still reports the export as done; only exit code 1 and stderr show the
        // failed deletion.
        QCOMPARE(r.out, QString("4 Sets of Data have been exported successfully\n"));
        QVERIFY2(r.err.contains("The instrument did not delete its records"), qPrintable(r.err));
        QVERIFY2(r.err.contains("The exported files are kept."), qPrintable(r.err));
        const QJsonObject s = QJsonDocument::fromJson(FileContents::bytesOf(state)).object();
        // All four records are still on the instrument.
        QCOMPARE(s.value("recordsRemaining").toInt(-1), 4);
        // At least one "CD" reached the instrument, so the deletion was asked for and then
        // ignored.
        QVERIFY(s.value("commands").toVariant().toStringList().filter(QRegularExpression("^CD ")).size() >=
                1);
        QString diff = FileContents::firstDifference(FileContents::bytesOf(output),
                                                     FileContents::bytesOf(kData + "gen2_expected.txt"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void simulation() {
        // No simulator runs here; --simulation takes the place of --port.
        const Run r = lumora({"export", "--simulation", "--output", dir.filePath("sim.txt")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QString("5 Sets of Data have been exported successfully\n"));
        // Six CRLF line ends for five records, one line more than the records.
        QCOMPARE(FileContents::bytesOf(dir.filePath("sim.txt")).count("\r\n"), 6);
    }
};

QTEST_GUILESS_MAIN(TestExportEndToEnd)
#include "tst_exportend2end.moc"
