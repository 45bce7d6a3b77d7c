// lumora archive and export --clear against the virtual instrument: downloads kept once, records deleted only
// once the archive holds them, archived records exported and evaluated.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Devsim.h"

namespace {

using Run = ProgramRun;

// Appends "--language en" after the caller's arguments, so the English messages compared below
// come out whatever the locale. The exit code is -1 when lumora crashed or outlasted
// kProcessGuardMs.
Run lumora(const QStringList& arguments) {
    return runProgram(QStringLiteral(LUMORA_PATH),
                      arguments + QStringList{QStringLiteral("--language"), QStringLiteral("en")});
}

// Counts the newlines of "lumora records" and takes one off, so an output of 21 lines stands for
// 20 records. A failed run gives -1, which no real count can equal, so a broken command cannot
// pass as an empty instrument.
int recordLines(const QString& port) {
    const Run r = lumora({QStringLiteral("records"), QStringLiteral("--port"), port});
    return r.exitCode == 0 ? r.out.count(QLatin1Char('\n')) - 1 : -1;
}

}  // namespace

// All slots share one temporary folder, so each test uses its own archive file name. Each test
// starts its own simulator with its own serial number.
class TestArchiveCommand : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The default archive lives in the isolated settings folder, never in the user's.
    void initTestCase() { qputenv("LUMORA_SETTINGS_DIR", dir.path().toLocal8Bit()); }

    void importTwiceAddsNothing() {
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2600", "--generate", "30", "--serial", "4711"}),
                 qPrintable(devsim.errorString()));
        // Both imports read the same 30 records from the same instrument, so the second import
        // must find every one of them already stored.
        Run r = lumora({"archive", "import", "--port", devsim.port()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(),
                 QStringLiteral("30 measurements added to the archive, 0 were in it already"));
        r = lumora({"archive", "import", "--port", devsim.port()});
        QCOMPARE(r.out.trimmed(),
                 QStringLiteral("0 measurements added to the archive, 30 were in it already"));
        QVERIFY(QFile::exists(dir.filePath("archive.sqlite")));
        r = lumora({"archive", "list", "--json"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject list = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(list["instruments"].toArray().size(), 1);
        QCOMPARE(list["instruments"].toArray()[0].toObject()["measurements"].toInt(), 30);
        // There is only one download entry although import ran twice; the second import, which
        // added nothing, leaves no second entry.
        QCOMPARE(list["downloads"].toArray().size(), 1);
        QCOMPARE(list["series"].toArray().size(), 3);
    }

    void clearDeletesOnlyWhatTheArchiveHolds() {
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2600", "--generate", "20", "--serial", "4712"}),
                 qPrintable(devsim.errorString()));
        const QString archive = "sqlite:" + dir.filePath("clear.sqlite");
        // The archive path lies under a folder that cannot be created, so storing fails; the check
        // is that --clear then deletes nothing.
        Run r = lumora({"export", "--port", devsim.port(), "--output", dir.filePath("a.txt"), "--clear",
                        "--archive", "sqlite:/proc/none/archive.sqlite"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("no copy in the archive sqlite:/proc/none/archive.sqlite"),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("No record was deleted from the instrument."), qPrintable(r.err));
        // All 20 records are still on the instrument after the failed run.
        QCOMPARE(recordLines(devsim.port()), 20);
        r = lumora({"export", "--port", devsim.port(), "--output", dir.filePath("b.txt"), "--clear",
                    "--archive", archive});
        QCOMPARE(r.exitCode, 0);
        // Only with a writable archive does --clear empty the instrument.
        QCOMPARE(recordLines(devsim.port()), 0);
        r = lumora({"archive", "list", "--archive", archive, "--json"});
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8())
                     .object()["instruments"]
                     .toArray()[0]
                     .toObject()["measurements"]
                     .toInt(),
                 20);
        // What the instrument no longer holds, the archive gives back.
        r = lumora({"archive", "export", "--archive", archive, "--output", dir.filePath("again.txt")});
        QCOMPARE(r.exitCode, 0);
        QFile file(dir.filePath("again.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file has 21 lines for 20 measurements, one line more than records, as in
        // recordLines.
        QCOMPARE(file.readAll().count('\n'), 21);
        r = lumora({"archive", "evaluate", "--archive", archive, "--location", "DORTMUND"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.count('\n'), 2);
    }

    void usageFaults_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fault");
        QTest::newRow("connection text")
            << QStringList{"archive", "list", "--archive", "mysql://x/y"}
            << "--archive: expected sqlite:FILE or postgresql://USER@HOST/DATABASE";
        QTest::newRow("date") << QStringList{"archive", "evaluate", "--from", "2024-13-01"}
                              << "--from: expected a date YYYY-MM-DD";
        QTest::newRow("export without file") << QStringList{"archive", "export"} << "--output";
    }
    void usageFaults() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fault);
        const Run r = lumora(arguments);
        // Usage faults exit with 2, which keeps them apart from the 1 of a run that failed after
        // starting, as in the --clear test above.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(fault), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestArchiveCommand)
#include "tst_archivecommand.moc"
