#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "VirtualInstrument.h"

namespace {

const QByteArray syntaxError = "*1 syntax error\r\n";
const QByteArray violation = "*7 protocol violation\r\n";
const QByteArray ok = "*0 ok\r\n";
const QByteArray prompt = "** Monitor\r\n";
const QByteArray serialReply = "GS \"352100101\"\r\n";
const QByteArray companyReply = "GC \"Kavell GmbH\"\r\n";
const QByteArray manufacturerReply = "GH \"Kavell GmbH\"\r\n";

QByteArray feedBytewise(VirtualInstrument& instrument, const QByteArray& input) {
    QByteArray out;
    for (char c : input) out += instrument.feed(QByteArray(1, c));
    return out;
}

VirtualInstrument::Settings bootMonitorSettings() {
    VirtualInstrument::Settings settings;
    settings.mode = VirtualInstrument::Mode::BootMonitor;
    return settings;
}

}  // namespace

class TestVirtualInstrument : public QObject {
    Q_OBJECT

private slots:
    void applicationReplies_data();
    void applicationReplies();
    void configuredTextsAreReported();
    void modelPresets_data();
    void modelPresets();
    void bootMonitorReplies_data();
    void bootMonitorReplies();
    void faultInjection_data();
    void faultInjection();
    void observerSeesCommandsAsReceived_data();
    void observerSeesCommandsAsReceived();
    void simulatorAnswersOverPseudoTerminal();
};

void TestVirtualInstrument::applicationReplies_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("serial") << QByteArray("GS\r") << serialReply;
    QTest::newRow("company, LF terminated") << QByteArray("GC\n") << companyReply;
    QTest::newRow("manufacturer") << QByteArray("GH\r") << manufacturerReply;
    QTest::newRow("long version") << QByteArray("GV\r")
                                  << QByteArray("Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02\r\n");
    QTest::newRow("short version") << QByteArray("GV 1\r") << QByteArray("HRV-F1 1.12\r\n");

    QTest::newRow("CR LF is one terminator") << QByteArray("GS\r\nGC\r\n") << serialReply + companyReply;
    QTest::newRow("LF CR is two terminators") << QByteArray("GS\n\r") << serialReply + syntaxError;
    QTest::newRow("CR CR is two empty commands") << QByteArray("\r\r") << syntaxError + syntaxError;
    QTest::newRow("empty command") << QByteArray("\r") << syntaxError;
    QTest::newRow("unterminated command waits") << QByteArray("GS") << QByteArray();
    QTest::newRow("monitor probe is buffered") << QByteArray("M") << QByteArray();
    QTest::newRow("terminated probe is unknown") << QByteArray("M\r") << syntaxError;

    QTest::newRow("unknown mnemonic") << QByteArray("ZZ\r") << syntaxError;
    QTest::newRow("lower case") << QByteArray("gs\r") << syntaxError;
    QTest::newRow("leading blank") << QByteArray(" GS\r") << syntaxError;
    QTest::newRow("getter with argument") << QByteArray("GS 1\r") << syntaxError;
    QTest::newRow("version with other argument") << QByteArray("GV 2\r") << syntaxError;
    QTest::newRow("version with trailing blank") << QByteArray("GV \r") << syntaxError;

    QTest::newRow("unlock") << QByteArray("XX 4827\r") << ok;
    QTest::newRow("wrong unlock code") << QByteArray("XX 4828\r") << syntaxError;
    QTest::newRow("company setter locked") << QByteArray("SC Acme\rGC\r") << syntaxError + companyReply;
    QTest::newRow("manufacturer setter locked")
        << QByteArray("SH Acme\rGH\r") << syntaxError + manufacturerReply;
    QTest::newRow("failed unlock keeps setters locked")
        << QByteArray("XX 1234\rSC Acme\rGC\r") << syntaxError + syntaxError + companyReply;
    QTest::newRow("unlocked company setter")
        << QByteArray("XX 4827\rSC Acme AG\rGC\r") << ok + ok + QByteArray("GC \"Acme AG\"\r\n");
    QTest::newRow("unlocked manufacturer setter keeps Latin-1 bytes")
        << QByteArray("XX 4827\rSH M\xDFller\rGH\r") << ok + ok + QByteArray("GH \"M\xDFller\"\r\n");
    QTest::newRow("unlock lasts for the session")
        << QByteArray("XX 4827\rGS\rSC A\rSH B\rGC\rGH\r")
        << ok + serialReply + ok + ok + QByteArray("GC \"A\"\r\nGH \"B\"\r\n");
    QTest::newRow("setter without text") << QByteArray("XX 4827\rSC\r") << ok + syntaxError;

    QTest::newRow("overlong command is garbled, next one is fine")
        << QByteArray(VirtualInstrument::maxCommandLength + 1, 'A') + "\rGS\r" << violation + serialReply;
}

void TestVirtualInstrument::applicationReplies() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    VirtualInstrument whole;
    QCOMPARE(whole.feed(input), expected);

    VirtualInstrument bytewise;
    QCOMPARE(feedBytewise(bytewise, input), expected);
}

void TestVirtualInstrument::configuredTextsAreReported() {
    VirtualInstrument::Settings settings;
    settings.serial = "12\xDF";
    settings.company = "Firma A";
    settings.manufacturer = "Hersteller B";
    settings.shortVersion = QByteArray("2630_") + '\xDF' + "2.20";
    settings.longVersion = "XYZ-1 1.00 long";
    VirtualInstrument instrument(settings);

    QCOMPARE(instrument.feed("GS\rGC\rGH\rGV\rGV 1\r"),
             QByteArray("GS \"12\xDF\"\r\nGC \"Firma A\"\r\nGH \"Hersteller B\"\r\nXYZ-1 1.00 long\r\n") +
                 settings.shortVersion + "\r\n");
}

void TestVirtualInstrument::modelPresets_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QByteArray>("shortVersion");
    QTest::addColumn<QByteArray>("longVersion");

    QTest::newRow("2100") << "2100" << true << QByteArray("HRV-F1 1.12")
                          << QByteArray("Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02");
    QTest::newRow("2600") << "2600" << true << QByteArray("HRV-2600 2.03")
                          << QByteArray("Kavell HRV-2600 Version HRV-2600 2.03 01.02.08");
    QTest::newRow("2630") << "2630" << true << QByteArray("HPV-2630 2.19")
                          << QByteArray("Kavell HPV-2630 Version HPV-2630 2.19 15.06.09");
    QTest::newRow("unknown model") << "2200" << false << QByteArray("before") << QByteArray("before long");
}

void TestVirtualInstrument::modelPresets() {
    QFETCH(QString, model);
    QFETCH(bool, known);
    QFETCH(QByteArray, shortVersion);
    QFETCH(QByteArray, longVersion);

    VirtualInstrument::Settings settings;
    settings.shortVersion = "before";
    settings.longVersion = "before long";
    QCOMPARE(VirtualInstrument::applyModelPreset(model, settings), known);

    VirtualInstrument instrument(settings);
    QCOMPARE(instrument.feed("GV 1\rGV\r"), shortVersion + "\r\n" + longVersion + "\r\n");
}

void TestVirtualInstrument::bootMonitorReplies_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("probe answered without terminator") << QByteArray("M") << prompt;
    QTest::newRow("each probe answered") << QByteArray("MMM") << prompt + prompt + prompt;
    QTest::newRow("bare CR") << QByteArray("\r") << prompt;
    QTest::newRow("bare LF") << QByteArray("\n") << prompt;
    QTest::newRow("CR LF is one terminator") << QByteArray("\r\n") << prompt;
    QTest::newRow("probe then CR LF") << QByteArray("M\r\n") << prompt + prompt;
    QTest::newRow("LF after ignored byte is a new terminator") << QByteArray("\rx\n") << prompt + prompt;
    QTest::newRow("application commands ignored") << QByteArray("GS GV XX 4827") << QByteArray();
    QTest::newRow("only the terminator of a command counts") << QByteArray("GS\r") << prompt;
}

void TestVirtualInstrument::bootMonitorReplies() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    VirtualInstrument whole(bootMonitorSettings());
    QCOMPARE(whole.feed(input), expected);

    VirtualInstrument bytewise(bootMonitorSettings());
    QCOMPARE(feedBytewise(bytewise, input), expected);
}

void TestVirtualInstrument::faultInjection_data() {
    QTest::addColumn<bool>("bootMonitor");
    QTest::addColumn<int>("garble");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("stopAfter");  // negative: never stop
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("garble first two")
        << false << 2 << false << -1 << QByteArray("GS\rGC\rGS\r") << violation + violation + serialReply;
    QTest::newRow("garble counts empty commands")
        << false << 1 << false << -1 << QByteArray("\rGS\r") << violation + serialReply;
    QTest::newRow("garbled unlock has no effect")
        << false << 1 << false << -1 << QByteArray("XX 4827\rSC Acme\r") << violation + syntaxError;
    QTest::newRow("silent") << false << 0 << true << -1 << QByteArray("GS\rXX 4827\r\r") << QByteArray();
    QTest::newRow("silent monitor") << true << 0 << true << -1 << QByteArray("M\r") << QByteArray();
    QTest::newRow("stop after two lines")
        << false << 0 << false << 2 << QByteArray("GS\rGC\rGH\rGS\r") << serialReply + companyReply;
    QTest::newRow("stop after zero lines") << false << 0 << false << 0 << QByteArray("GS\r") << QByteArray();
    QTest::newRow("stop counts garbled lines")
        << false << 1 << false << 2 << QByteArray("GS\rGS\rGS\r") << violation + serialReply;
    QTest::newRow("stop in monitor") << true << 0 << false << 1 << QByteArray("MM\r") << prompt;
}

void TestVirtualInstrument::faultInjection() {
    QFETCH(bool, bootMonitor);
    QFETCH(int, garble);
    QFETCH(bool, silent);
    QFETCH(int, stopAfter);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    VirtualInstrument::Settings settings =
        bootMonitor ? bootMonitorSettings() : VirtualInstrument::Settings{};
    settings.garbleCount = garble;
    settings.silent = silent;
    if (stopAfter >= 0) settings.stopAfterLines = stopAfter;

    VirtualInstrument instrument(settings);
    QCOMPARE(feedBytewise(instrument, input), expected);
}

void TestVirtualInstrument::observerSeesCommandsAsReceived_data() {
    QTest::addColumn<bool>("bootMonitor");
    QTest::addColumn<int>("garble");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("application") << false << 0 << QByteArray("GS\r\n\rSC \xDF\nM")
                                 << QByteArrayList{"GS", "", "SC \xDF"};
    QTest::newRow("garbled commands still arrive")
        << false << 1 << QByteArray("GS\rGC\r") << QByteArrayList{"GS", "GC"};
    QTest::newRow("monitor probes and terminators")
        << true << 0 << QByteArray("xM\r\nMGS") << QByteArrayList{"M", "", "M"};
}

void TestVirtualInstrument::observerSeesCommandsAsReceived() {
    QFETCH(bool, bootMonitor);
    QFETCH(int, garble);
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, expected);

    VirtualInstrument::Settings settings =
        bootMonitor ? bootMonitorSettings() : VirtualInstrument::Settings{};
    settings.garbleCount = garble;
    VirtualInstrument instrument(settings);
    QByteArrayList seen;
    instrument.setCommandObserver([&seen](const QByteArray& command) { seen << command; });

    feedBytewise(instrument, input);
    QCOMPARE(seen, expected);
}

// The whole program: options reach the engine as Latin-1, the pty carries bytes unchanged, the helper
// files appear and the process shuts down cleanly on SIGTERM.
void TestVirtualInstrument::simulatorAnswersOverPseudoTerminal() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("commands.log"));
    const QString linkPath = dir.filePath(QStringLiteral("ttyLumora"));

    QProcess devsim;
    devsim.setProgram(QStringLiteral(DEVSIM_PATH));
    devsim.setArguments({QStringLiteral("--serial"), QStringLiteral("12\u00DF"),
                         QStringLiteral("--command-log"), logPath, QStringLiteral("--link"), linkPath});
    devsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    devsim.start();
    QVERIFY2(devsim.waitForStarted(), qPrintable(devsim.errorString()));

    const QDeadlineTimer portDeadline(10000);
    while (!devsim.canReadLine() && !portDeadline.hasExpired() && devsim.state() == QProcess::Running)
        devsim.waitForReadyRead(100);
    QVERIFY(devsim.canReadLine());
    const QByteArray portLine = devsim.readLine();
    QVERIFY2(portLine.startsWith("port: ") && portLine.endsWith('\n'), portLine.constData());
    const QString port = QString::fromLocal8Bit(portLine.mid(6).chopped(1));
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), port);

    const int fd = ::open(QFile::encodeName(linkPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY2(fd >= 0, qPrintable(qt_error_string(errno)));
    termios tio{};
    QCOMPARE(::tcgetattr(fd, &tio), 0);
    ::cfmakeraw(&tio);
    QCOMPARE(::tcsetattr(fd, TCSANOW, &tio), 0);

    QCOMPARE(::write(fd, "GS\r", 3), ssize_t(3));
    QByteArray reply;
    const QDeadlineTimer replyDeadline(5000);
    while (!reply.endsWith("\r\n") && !replyDeadline.hasExpired()) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, int(replyDeadline.remainingTime())) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) reply.append(buffer, n);
    }
    ::close(fd);
    QCOMPARE(reply, QByteArray("GS \"12\xDF\"\r\n"));

    devsim.terminate();
    QVERIFY(devsim.waitForFinished(10000));
    QCOMPARE(devsim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(devsim.exitCode(), 0);
    QVERIFY(!QFileInfo(linkPath).isSymLink());

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("GS\n"));
}

QTEST_GUILESS_MAIN(TestVirtualInstrument)
#include "tst_virtualinstrument.moc"
