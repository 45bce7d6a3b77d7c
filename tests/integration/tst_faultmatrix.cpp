// The fault matrix: lumora against a virtual instrument that misbehaves at every step (garbled status lines,
// silence, a line that goes down, XOFF never followed by XON, a garbled or damaged database image) and
// against an update server that stalls, sends garbage or sends too much. Every case ends by itself within the
// short time-outs it was given, never crashes, says what went wrong, and loses nothing: no record leaves the
// instrument, an instrument left in its boot loader can be flashed again, an old download stays as it was.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "Devsim.h"
#include "FirmwareFixture.h"
#include "InProcessCli.h"
#include "LoopbackServer.h"
#include "SettingsFolder.h"

namespace {

// Short time-outs keep every fault quick; the process guard is only a safety net against a hang.
const QStringList kShortTimeouts{"--read-timeout", "300", "--init-timeout", "200"};

struct Run {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Run lumora(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LUMORA_PATH), arguments);
    Run r;
    r.finished = p.waitForFinished(kProcessGuardMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList deletingCommands(const QString& commandLog) {
    QStringList found;
    for (const QString& command : QString::fromLatin1(bytesOf(commandLog)).split('\n', Qt::SkipEmptyParts)) {
        if (command.startsWith("CM") || command.startsWith("PM") || command.startsWith("CD"))
            found << command;
    }
    return found;
}

// A sanitizer report ends a run with status 1 as well; it must not pass for an orderly failure.
bool sanitizerReport(const QString& err) {
    return err.contains("AddressSanitizer") || err.contains("LeakSanitizer") ||
           err.contains("runtime error:");
}

}  // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(mSettings.renew()); }
    void instrumentFaults_data();
    void instrumentFaults();
    void firmwareDownloadCut_data();
    void firmwareDownloadCut();
    void firmwareInterrupted_data();
    void firmwareInterrupted();
    void updateServerFaults_data();
    void updateServerFaults();

private:
    QString path(const QString& name) const { return mDir.filePath(name); }

    QTemporaryDir mDir;
    SettingsFolder mSettings;
};

void TestFaultMatrix::instrumentFaults_data() {
    QTest::addColumn<QStringList>("devsim");
    QTest::addColumn<QStringList>("command");  // without port and time-outs
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");  // part of stderr

    const QStringList identify{"identify"};
    // Identification sends the empty command, GS, and GV 1 twice. One garbled reply is asked for again; a
    // reply that stays garbled fails the identification, at whichever step it starts.
    const char* steps[] = {"empty command", "GS", "first GV 1", "second GV 1"};
    for (int step = 0; step < 4; ++step) {
        const QString from = QString::number(step);
        QTest::addRow("identify, %s garbled once", steps[step])
            << QStringList{"--garble", "1", "--garble-from", from} << identify << 0 << QString();
        QTest::addRow("identify, %s garbled for good", steps[step])
            << QStringList{"--garble", "1000", "--garble-from", from} << identify << 1
            << QString("Unable to communicate with the device");
    }

    const QStringList older{"--model", "2100", "--generate", "25"};
    const QStringList newer{"--model", "2600", "--generate", "200"};
    const QStringList records{"records"};
    const QStringList exportClear{"export", "--clear", "--output", "OUTPUT"};
    // Reply lines: 4 for the identification; then DS and one GM per record, or GD 0, an S0 line and the
    // image's S2 lines (200 measurements take about 140 of them).
    struct Fault {
        const char* name;
        QStringList devsim;
        QString message;
    };
    const Fault olderFaults[] = {
        {"silence", {"--stop-after", "12"}, "could not be read"},
        {"line down", {"--hang-up-after-lines", "12"}, "could not be read"},
        {"XOFF without XON", {"--xoff-after", "12"}, "could not be read"},
    };
    const Fault newerFaults[] = {
        {"silence", {"--stop-after", "60"}, "could not be read"},
        {"line down", {"--hang-up-after-lines", "60"}, "could not be read"},
        {"XOFF without XON", {"--xoff-after", "60"}, "could not be read"},
        {"garbled S-record", {"--noise-at", "60"}, "could not be read"},
        {"damaged entry", {"--image-format-error"}, "could not be read"},
    };
    for (const Fault& f : olderFaults) {
        QTest::addRow("records, older firmware, %s", f.name) << older + f.devsim << records << 1 << f.message;
        QTest::addRow("export --clear, older firmware, %s", f.name)
            << older + f.devsim << exportClear << 1 << QString("No record was deleted");
    }
    for (const Fault& f : newerFaults) {
        QTest::addRow("records, newer firmware, %s", f.name) << newer + f.devsim << records << 1 << f.message;
        QTest::addRow("export --clear, newer firmware, %s", f.name)
            << newer + f.devsim << exportClear << 1 << QString("No record was deleted");
    }
    // The host paces the instrument itself with XON/XOFF; the instrument's XOFF then stops its commands.
    QTest::addRow("export --clear, XOFF without XON, host handshake")
        << newer + QStringList{"--xoff-after", "60"} << exportClear + QStringList{"--handshake", "xonxoff"}
        << 1 << QString("No record was deleted");
}

void TestFaultMatrix::instrumentFaults() {
    QFETCH(QStringList, devsim);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString state = path("state.json");
    const QString log = path("commands.log");
    QFile::remove(state);
    QFile::remove(log);
    Devsim sim;
    QVERIFY2(sim.start(devsim + QStringList{"--state", state, "--command-log", log}),
             qPrintable(sim.errorString()));
    command.replaceInStrings("OUTPUT", path("export.xlsx"));
    const Run r = lumora(command + QStringList{"--port", sim.port()} + kShortTimeouts);
    sim.stop();

    QVERIFY2(r.finished, "lumora hung");
    QVERIFY2(!r.crashed, qPrintable(r.err));
    QVERIFY2(!sanitizerReport(r.err), qPrintable(r.err));
    QVERIFY2(r.exitCode == exitCode,
             qPrintable(QStringLiteral("exit %1; stderr: %2").arg(r.exitCode).arg(r.err)));
    if (!message.isEmpty()) QVERIFY2(r.err.contains(message), qPrintable(r.err));

    QVERIFY2(deletingCommands(log).isEmpty(), qPrintable(deletingCommands(log).join(", ")));
    const QJsonObject s = QJsonDocument::fromJson(bytesOf(state)).object();
    QVERIFY2(!s.isEmpty(), "no state file");
    QCOMPARE(s.value("recordsDeleted").toInt(-1), 0);
    QCOMPARE(s.value("recordsPurged").toInt(-1), 0);
    QCOMPARE(s.value("seriesDeleted").toInt(-1), 0);
}

void TestFaultMatrix::firmwareDownloadCut_data() {
    QTest::addColumn<QStringList>("instrument");  // the boot loader, the same before and after the cut
    QTest::addColumn<QStringList>("fault");

    // Reply lines: 4 for the identification, then the boot loader's prompts and acknowledgements. (Generation
    // 1 takes its records without a word, so silence there shows only at the end, where it asks nothing
    // either.)
    const QStringList second{"--model", "2600"};
    const QStringList first{"--fbl-version", "1.50"};
    QTest::newRow("boot loader 2, silence") << second << QStringList{"--stop-after", "30"};
    QTest::newRow("boot loader 2, line down") << second << QStringList{"--hang-up-after", "40"};
    QTest::newRow("boot loader 1, line down") << first << QStringList{"--hang-up-after", "40"};
}

void TestFaultMatrix::firmwareDownloadCut() {
    QFETCH(QStringList, instrument);
    QFETCH(QStringList, fault);

    const QString file = path("new.a20");
    QVERIFY(FirmwareFixture::write(
        file, FirmwareFixture::sRecords(FirmwareFixture::image("HRV-2600 2.07", 0x4000 + 0x800))));
    const QString state = path("cut.json");
    QFile::remove(state);
    {
        Devsim sim;
        QVERIFY2(sim.start(instrument + fault + QStringList{"--state", state}),
                 qPrintable(sim.errorString()));
        const Run r = lumora({"firmware", "flash", "--port", sim.port(), file, "--read-timeout", "300",
                              "--init-timeout", "200"});
        sim.stop();
        QVERIFY2(r.finished, "lumora hung");
        QVERIFY2(!r.crashed && !sanitizerReport(r.err), qPrintable(r.err));
        QVERIFY2(r.exitCode == 1,
                 qPrintable(QStringLiteral("exit %1; stderr: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(!r.err.trimmed().isEmpty(), "no message");
        // The cut came in the middle of the stream, after the boot loader had taken some of it.
        const QJsonObject s = QJsonDocument::fromJson(bytesOf(state)).object();
        QVERIFY2(s.value("bootLoader").toObject().value("blocksReceived").toInt() > 0,
                 bytesOf(state).constData());
    }

    // Powered up again, the instrument stays in its boot loader: no application is left to start.
    const QString after = path("recovered.json");
    QFile::remove(after);
    Devsim sim;
    QVERIFY2(sim.start(instrument + QStringList{"--boot-monitor", "--state", after}),
             qPrintable(sim.errorString()));
    const Run r = lumora({"firmware", "flash", "--port", sim.port(), file, "--init-timeout", "200"});
    sim.stop();
    QVERIFY2(r.finished && !r.crashed && !sanitizerReport(r.err), qPrintable(r.err));
    QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1; stderr: %2").arg(r.exitCode).arg(r.err)));
    QCOMPARE(QJsonDocument::fromJson(bytesOf(after)).object().value("mode").toString(),
             QString("application"));
}

void TestFaultMatrix::firmwareInterrupted_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestFaultMatrix::firmwareInterrupted() {
    QFETCH(int, signalNumber);

    // Interrupted while writing, the program stops between blocks and says what it left; the next run
    // writes the firmware.
    const QString file = path("large.a20");
    QVERIFY(FirmwareFixture::write(
        file, FirmwareFixture::sRecords(FirmwareFixture::image("HRV-2600 2.07", 0x4000 + 0x40000 - 1))));
    const QString state = path("interrupted.json");
    QFile::remove(state);
    Devsim sim;
    QVERIFY2(sim.start({"--model", "2600", "--check-line-speed", "--state", state}),
             qPrintable(sim.errorString()));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(LUMORA_PATH),
            {"firmware", "flash", "--port", sim.port(), "--init-timeout", "200", file});
    QByteArray err;
    while (!err.contains("Writing the firmware")) {
        QVERIFY2(p.waitForReadyRead(kProcessGuardMs), err.constData());
        err += p.readAllStandardError();
    }
    ::kill(static_cast<pid_t>(p.processId()), signalNumber);
    QVERIFY2(p.waitForFinished(kProcessGuardMs), "lumora hung");
    err += p.readAllStandardError();
    const QString text = QString::fromUtf8(err);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + signalNumber);
    const QString last = text.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY2(last.contains("cancelled") && last.contains("now has no application firmware") &&
                 last.contains("firmware flash` again"),
             qPrintable(text));

    const Run again = lumora({"firmware", "flash", "--port", sim.port(), "--init-timeout", "200", file});
    QVERIFY2(again.finished && again.exitCode == 0, qPrintable(again.err));
    sim.stop();
    QCOMPARE(QJsonDocument::fromJson(bytesOf(state)).object().value("mode").toString(),
             QString("application"));
}

void TestFaultMatrix::updateServerFaults_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");

    const int all = int(LoopbackServer::Mode::SendAll);
    const int stall = int(LoopbackServer::Mode::Stall);
    QTest::newRow("stalls before replying")
        << QList<QByteArray>{} << stall << "no reply from the update server within 1 s";
    QTest::newRow("stalls in the body")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"} << stall
        << "the update server stalled: nothing arrived for 1 s after 4 bytes of its reply";
    QTest::newRow("garbage") << QList<QByteArray>{QByteArray("\x16\x03\x01\x02\x00garbage\r\n\r\n", 16)}
                             << all << "not an HTTP reply";
    QTest::newRow("announces too much")
        << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 40000000\r\n\r\nxxxx"} << stall
        << "larger than 32 MiB";
    QTest::newRow("sends too much") << QList<QByteArray>{"HTTP/1.1 200 OK\r\n\r\n",
                                                         QByteArray(33 * 1024 * 1024, 'x')}
                                    << stall << "larger than 32 MiB";
}

void TestFaultMatrix::updateServerFaults() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, mode);
    QFETCH(QString, message);

    LoopbackServer server;
    QVERIFY(server.listen());
    server.setReply(pieces, LoopbackServer::Mode(mode));
    // An earlier download of the same name must survive a failed one.
    const QString file = path("firmware.a20");
    QVERIFY(FirmwareFixture::write(file, "earlier download"));
    const CliRun run =
        runLumora({"update", "download", "--url", server.url("/f.a20"), "--output", file, "--timeout", "1"});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(bytesOf(file), QByteArray("earlier download"));
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
