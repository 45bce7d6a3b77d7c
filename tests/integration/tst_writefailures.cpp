// Write failures as a user meets them: data that cannot reach stdout, files on a full disk, a trace that
// cannot be written. None passes for success, and an earlier file of the same name stays as it was.

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QTest>

#include "Cli.h"
#include "Devsim.h"
#include "FirmwareFixture.h"
#include "SmallDisk.h"

namespace {

// Standard output on a full disk: every write fails.
class FullDevice final : public QIODevice {
public:
    // Opens the device write-only and sets the error text that the command line is expected to
    // quote when a write to it fails.
    FullDevice() {
        open(QIODevice::WriteOnly);
        setErrorString(QStringLiteral("No space left on device"));
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Every write reports failure, whatever its size, so any attempt to print fails.
    qint64 writeData(const char*, qint64) override { return -1; }
};

// A run that timed out or crashed keeps code -1, which matches neither 0 nor 1 in the checks.
struct Run {
    int code = -1;
    QString err;
};

// The program itself, its standard output going to `stdoutFile`.
Run lumora(const QStringList& arguments, const QString& stdoutFile = QStringLiteral("/dev/null")) {
    QProcess process;
    process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(LUMORA_PATH), arguments);
    // A process that does not end within kProcessGuardMs, or ends by crashing, returns the default
    // Run.
    if (!process.waitForFinished(kProcessGuardMs) || process.exitStatus() != QProcess::NormalExit) return {};
    // Standard error is decoded in the local 8-bit encoding; standard output went to the file and
    // is not read here.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields "<missing>", so a check for earlier content or for an
    // empty file fails instead of passing on an empty read.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestWriteFailures : public QObject {
    Q_OBJECT

private slots:
    void stdoutThatFails_data();
    void stdoutThatFails();
    void stdoutOnAFullDevice();
    void exportOnAFullDisk_data();
    void exportOnAFullDisk();
    void traceOnAFullDisk();
};

// Rows cover commands needing no device, commands on the simulation and one reading a firmware
// file, whose name is put in by the test.
void TestWriteFailures::stdoutThatFails_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
    QTest::newRow("records") << QStringList{"records", "--simulation"};
    QTest::newRow("identify") << QStringList{"identify", "--simulation"};
    QTest::newRow("firmware info") << QStringList{"firmware", "info", "FIRMWARE"};
}

void TestWriteFailures::stdoutThatFails() {
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("fw.a20"));
    // The firmware row needs a readable S-record file; the other rows ignore it.
    QVERIFY(FirmwareFixture::write(firmware,
                                   FirmwareFixture::sRecords(FirmwareFixture::image("HRV-F1 1.12", 0x4200))));
    // The word FIRMWARE in the arguments is swapped for the path of the file just written.
    arguments.replaceInStrings(QStringLiteral("FIRMWARE"), firmware);

    FullDevice device;
    QTextStream out(&device);
    QString errText;
    QTextStream err(&errText);
    // The command line runs in this process, with output on the failing device and errors
    // collected in a string.
    const int code = runCli(arguments, out, err);
    // QTextStream buffers, so err is flushed before errText is read.
    err.flush();
    QCOMPARE(code, 1);
    QVERIFY2(errText.contains(QLatin1String("the output could not be written: No space left on device\n")),
             qPrintable(errText));
}

// The second run writes to /dev/null and must succeed, which ties the first failure to the full
// device.
void TestWriteFailures::stdoutOnAFullDevice() {
    if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("needs /dev/full");
    const Run full = lumora({"records", "--simulation"}, QStringLiteral("/dev/full"));
    QCOMPARE(full.code, 1);
    QVERIFY2(full.err.contains(QLatin1String("the output could not be written: No space left on device")),
             qPrintable(full.err));
    QCOMPARE(lumora({"records", "--simulation"}).code, 0);
}

// Each row gives the output name, extra options and the files that exist before the export; with a
// GPS format the earlier files include a GPS file next to the main one, such as x_gps.txt beside
// x.txt.
void TestWriteFailures::exportOnAFullDisk_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("earlierFiles");
    QTest::newRow("workbook") << "x.xlsx" << QStringList{} << QStringList{"x.xlsx"};
    QTest::newRow("text and GPS file")
        << "x.txt" << QStringList{"--gps", "fugawi"} << QStringList{"x.txt", "x_gps.txt"};
    QTest::newRow("workbook and GPS file")
        << "y.xlsx" << QStringList{"--gps", "pcx5"} << QStringList{"y.xlsx", "y_gps.wpt"};
}

void TestWriteFailures::exportOnAFullDisk() {
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(QStringList, earlierFiles);
    SmallDisk disk;
    // Mounting the small file system may need rights the test lacks, so the test is skipped rather
    // than failed.
    if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
    for (const QString& name : earlierFiles)
        QVERIFY(FirmwareFixture::write(disk.filePath(name), "earlier " + name.toLatin1()));
    QVERIFY(disk.fill());
    // Hidden files are listed too, so a leftover file, even one whose name starts with a dot,
    // changes the listing.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);

    // --force: the earlier files are to be replaced, which the full disk must prevent.
    const Run run =
        lumora(QStringList{"export", "--simulation", "--force", "--output", disk.filePath(output)} + options);
    QCOMPARE(run.code, 1);
    QVERIFY2(!run.err.isEmpty(), "a failure says so");
    for (const QString& name : earlierFiles)
        QCOMPARE(bytesOf(disk.filePath(name)), "earlier " + name.toLatin1());
    // No file may be added or removed by the failed export.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestWriteFailures::traceOnAFullDisk() {
    SmallDisk disk;
    if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
    // The trace file lies on the filled disk, so writing it must fail.
    const QString trace = disk.filePath(QStringLiteral("trace.log"));
    QVERIFY(disk.fill());
    Devsim sim;
    // The simulated device of model 2600 gives identify a port to talk to.
    QVERIFY2(sim.start({"--model", "2600"}), qPrintable(sim.errorString()));
    const Run run = lumora({"identify", "--port", sim.port(), "--trace", trace});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(
                 QStringLiteral("the trace file %1 is incomplete: No space left on device").arg(trace)),
             qPrintable(run.err));
    QCOMPARE(bytesOf(trace), QByteArray());  // no line, not even part of one
}

QTEST_GUILESS_MAIN(TestWriteFailures)
#include "tst_writefailures.moc"
