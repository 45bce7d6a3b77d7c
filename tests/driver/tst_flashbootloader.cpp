// The boot-loader download on a fake port and virtual time: the probe and the generation choice, high speed,
// both write passes with their block counts and progress events, the checksum check, the failures with their
// errors and events, the version query and tracing. The peer is either a script of answers or the virtual
// instrument's own engine behind the fake port.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "FakeSerialPort.h"
#include "FirmwareFixture.h"
#include "Language.h"
#include "VirtualClock.h"
#include "VirtualInstrument.h"

namespace {

using Fixture = FirmwareFixture;
using Image = QMap<qint64, QByteArray>;

// Port settings are compared as exact strings, both in settings() and in settingsHistory, so the
// lower-case parity letter here and the upper-case one in kHigh are part of what the tests check.
const QString kNormal = QStringLiteral("19200,n,8,1");
const QString kHigh = QStringLiteral("38400,N,8,1");

// Takes the text before the first comma and converts it: "19200,n,8,1" gives 19200. A field with
// no number gives 0 from QString::toInt, which matches no instrument speed.
int baudOf(const QString& settings) { return settings.section(QLatin1Char(','), 0, 0).toInt(); }

// The line the loader is expected to send during the high-speed dialogue. It is built from the
// driver's own version query so the expectation follows the driver. The appended char keeps a
// terminating NUL byte in the array.
QByteArray driverVersionLine() {
    return "D4HRV2100.DLL v" + CDriver().GetDriverInfo(DRI_VERSION).toLatin1() + '\0';
}

// One DownloadStatus event as raised: the step, its progress value and the error code that came
// with it.
struct Status {
    qint32 status;
    qint16 progress;
    qint32 error;
};

// A loader on a fake port and virtual time, with every event it raises written down.
struct LoaderRig {
    // Port and loader share this clock, so a wait inside the loader advances the same virtual time
    // the port sees. Its onPump hook is where delayed replies are delivered.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeSerialPort> port = std::make_shared<FakeSerialPort>(clock);
    // Declared after port and clock because members are initialised in declaration order, and the
    // loader needs both to exist when it is constructed.
    CFlashBootLoader loader{port, clock, LNG_ENGLISH};
    // Stays null until connect() is called. Tests that script answers directly on the port never
    // create it and never dereference it.
    std::unique_ptr<VirtualInstrument> instrument;
    QList<Status> statuses;
    QStringList errors;
    QStringList sent;
    QStringList received;

    // Opens the port at normal speed and then clears settingsHistory, so the history holds only
    // changes the loader makes. The initialisation rows compare it with {} or {kHigh}, for
    // example.
    LoaderRig() {
        port->setSettings(kNormal);
        port->setOpen(true);
        port->settingsHistory.clear();
        // The lambdas capture this, so the rig has to stay where it was built. It holds a
        // unique_ptr, so it cannot be copied. The connections end when the member loader is
        // destroyed.
        QObject::connect(&loader, &CFlashBootLoader::DownloadStatus, [this](qint32 s, qint16 p, qint32 e) {
            statuses.append({s, p, e});
        });
        // Only the function name and the error number are kept, and the message text is dropped.
        // closedPort expects entries such as "Download" followed by SPE_NOT_OPEN.
        QObject::connect(&loader, &CFlashBootLoader::Error,
                         [this](qint32 n, const QString&, const QString& f) {
                             errors << QStringLiteral("%1 %2").arg(f).arg(n);
                         });
        // These fire only while tracing is switched on; the "off" tracing row expects both lists
        // to stay empty.
        QObject::connect(&loader, &CFlashBootLoader::TraceSend, [this](const QString& d) { sent << d; });
        QObject::connect(&loader, &CFlashBootLoader::TraceReceive,
                         [this](const QString& d) { received << d; });
    }

    // The virtual instrument on the other end of the line. What is sent at another speed than the
    // instrument's is lost, as on a real line. With `delayed`, what the instrument sends arrives only the
    // next time the loader waits or lets events run, as on a line where the host writes ahead.
    VirtualInstrument& connect(const VirtualInstrument::Settings& settings, bool delayed = false) {
        // Replaces any earlier instrument. References returned by a previous call must not be used
        // after this.
        instrument = std::make_unique<VirtualInstrument>(settings);
        // Each write is fed only when the port's current baud number equals the instrument's line
        // speed; otherwise it is silently dropped. A loader that switches speed on one side only
        // therefore gets no answer.
        port->onWrite = [this, delayed](const QByteArray&) {
            if (baudOf(port->settings()) != instrument->lineSpeed()) return;
            (delayed ? inFlight : port->incoming) += instrument->feed(port->writes.last());
        };
        // std::exchange hands over the pending bytes and empties inFlight in one step, so each
        // delayed reply is delivered exactly once at the next pump.
        clock->onPump = [this] { port->incoming += std::exchange(inFlight, {}); };
        // The instrument stays owned by the rig. The reference is valid while the rig lives and
        // until connect() is called again.
        return *instrument;
    }
    // Holds the replies that are pending in delayed mode. It is only touched by the two hooks set
    // in connect().
    QByteArray inFlight;

    // Bytes the loader wrote before the first block after the address command `address`.
    qint64 bytesBeforeBlocks(const QByteArray& address) const {
        // Sums the sizes of all writes from the very first one, including the address write
        // itself, and stops at the first "Q" seen after it. For writes {"M\r", addr, "Q"} with a
        // 5-byte addr the result is 2 + 5 = 7. A "Q" before the address does not stop the count.
        // The result is -1 if the address never appears or no "Q" follows it.
        qint64 total = 0;
        bool addressSeen = false;
        for (const QByteArray& w : port->writes) {
            if (addressSeen && w == "Q") return total;
            // The comparison is exact. The address must match a whole write, terminator included,
            // as the caller's 5-byte mainPass does.
            addressSeen = addressSeen || w == address;
            total += w.size();
        }
        return -1;
    }

    int count(qint32 status) const {
        return int(std::count_if(statuses.cbegin(), statuses.cend(),
                                 [status](const Status& s) { return s.status == status; }));
    }
    // Progress values of one step in the order they were raised, duplicates kept, so tests can
    // compare the whole sequence.
    QList<int> progress(qint32 status) const {
        QList<int> values;
        for (const Status& s : statuses)
            if (s.status == status) values << s.progress;
        return values;
    }
    // Commands as written up to (not including) the first one that is `stop`.
    QByteArrayList commandsBefore(const QByteArray& stop) const {
        // The match is exact. If stop never occurs, every command is returned, which is why
        // initialisation also checks that the erase command is present.
        QByteArrayList result;
        for (const QByteArray& c : port->commands()) {
            if (c == stop) break;
            result << c;
        }
        return result;
    }
};

// Only the mode and the boot-loader version are set; every other setting keeps the
// VirtualInstrument::Settings default.
VirtualInstrument::Settings instrumentSettings(const QByteArray& fblVersion, bool application = true) {
    VirtualInstrument::Settings s;
    s.mode = application ? VirtualInstrument::Mode::Application : VirtualInstrument::Mode::BootMonitor;
    s.bootLoader.version = fblVersion;
    return s;
}

QString firmwareFile(const QTemporaryDir& dir, const Image& image,
                     const QString& name = QStringLiteral("fw.a20")) {
    const QString path = dir.filePath(name);
    // Only a name ending in ".a20" gets the Fixture::sRecords content; any other name is written
    // as an empty file.
    const QByteArray bytes = name.endsWith(QLatin1String(".a20")) ? Fixture::sRecords(image) : QByteArray();
    // Returns an empty path when writing fails, so Download would then be handed an empty name and
    // fail.
    return Fixture::write(path, bytes) ? path : QString();
}

// Where the instrument starts. LoaderAtHighSpeed starts in boot-monitor mode and is then fed "Y"
// directly, so the loader finds a peer that is already at the other speed.
enum class Start { Application, Monitor, LoaderAtHighSpeed };

}  // namespace

// Needed so that Start can be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Start)

class TestFlashBootLoader : public QObject {
    Q_OBJECT

private slots:
    // Each *_data slot fills the table that its namesake slot runs once per row.
    void fullDownload_data();
    void fullDownload();
    void initialisation_data();
    void initialisation();
    void blockCounts_data();
    void blockCounts();
    void progressEvents();
    void checksumMismatchKeepsHeadBlockOff();
    void checksumNeedsEndAddress();
    void blocksLostAtTheEnd_data();
    void blocksLostAtTheEnd();
    void lateComplaint_data();
    void lateComplaint();
    void fileChangedAfterCheck_data();
    void fileChangedAfterCheck();
    void missingAnswers_data();
    void missingAnswers();
    void cancelBetweenBlocks_data();
    void cancelBetweenBlocks();
    void unreachableBootLoaderSaysWhy_data();
    void unreachableBootLoaderSaysWhy();
    void failures_data();
    void failures();
    void scriptedRefusals_data();
    void scriptedRefusals();
    void versionQuery_data();
    void versionQuery();
    void versionFromInstrument();
    void downloadErrorTexts_data();
    void downloadErrorTexts();
    void tracing_data();
    void tracing();
    void closedPort();

private:
    // One temporary directory for the whole test object. Files reuse names such as fw.a20 and are
    // overwritten, and the directory is removed with the object.
    QTemporaryDir mDir;
};

// "highest" is the last address the image covers. It sets how many 16-byte blocks the main pass
// writes.
void TestFlashBootLoader::fullDownload_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<QByteArray>("fblVersion");
    QTest::addColumn<bool>("disableHighSpeed");
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<int>("generation");

    QTest::newRow("generation 2 from the application")
        << Start::Application << QByteArray("2.10") << false << qint64(0x6123) << 2;
    QTest::newRow("generation 2 at normal speed")
        << Start::Monitor << QByteArray("2.10") << true << qint64(0x4A00) << 2;
    QTest::newRow("generation 1 from the application")
        << Start::Application << QByteArray("1.50") << false << qint64(0x5555) << 1;
    QTest::newRow("generation 1 from the monitor")
        << Start::Monitor << QByteArray("1.99") << false << qint64(0x4100 + 16) << 1;
    // Left at high speed by an earlier download cut short: the probe finds it there and stays there.
    QTest::newRow("boot loader left at high speed")
        << Start::LoaderAtHighSpeed << QByteArray("2.10") << false << qint64(0x4800) << 2;
}

void TestFlashBootLoader::fullDownload() {
    QFETCH(Start, start);
    QFETCH(QByteArray, fblVersion);
    QFETCH(bool, disableHighSpeed);
    QFETCH(qint64, highest);
    QFETCH(int, generation);

    LoaderRig rig;
    // Only Start::Application begins in application mode; the other two rows begin in the boot
    // monitor.
    VirtualInstrument& instrument = rig.connect(instrumentSettings(fblVersion, start == Start::Application));
    // Goes straight into the instrument, bypassing the port and the speed filter in onWrite. Its
    // reply is discarded.
    if (start == Start::LoaderAtHighSpeed) instrument.feed("Y");
    rig.loader.setDisableHighSpeedDownload(disableHighSpeed);
    const Image image = Fixture::image("HRV-2600 2.05", highest);

    // If the file could not be written, the empty path makes this fail here rather than later.
    QVERIFY(rig.loader.Download(firmwareFile(mDir, image)));
    QCOMPARE(rig.errors, QStringList{});
    QCOMPARE(rig.loader.DownloadError(), int(DLES_NO_ERROR));
    // Versions 2.10 give generation 2 and versions 1.50 and 1.99 give generation 1. Disabling high
    // speed does not change the generation.
    QCOMPARE(instrument.bootLoader().generation(), generation);

    // The flash holds the image, and the head block was the last thing written.
    QCOMPARE(instrument.bootLoader().flash(), Fixture::flat(image, 0x80000));
    const auto writes = instrument.bootLoader().writes();
    // The last write covers 0x4000 to 0x4020, two 16-byte blocks. Every earlier write starts at
    // 0x4010 or later, so the first 16 bytes are put in only by the final pass.
    QVERIFY(writes.size() >= 2);
    QCOMPARE(writes.last().start, qint64(0x4000));
    QCOMPARE(writes.last().end, qint64(0x4020));
    for (qsizetype i = 0; i + 1 < writes.size(); ++i) QVERIFY(writes[i].start >= 0x4010);

    // The statuses follow the steps, the checksum checks only with generation 2.
    QList<qint32> steps;
    // Consecutive equal statuses collapse into one, so a step that raised many progress events
    // counts once. For example, DOWNLOAD, DOWNLOAD, CHECK_FLASH becomes DOWNLOAD, CHECK_FLASH.
    for (const Status& s : rig.statuses)
        if (steps.isEmpty() || steps.last() != s.status) steps << s.status;
    QList<qint32> expected{DLST_CHECK_FILE, DLST_INIT_MONITOR, DLST_ERASE_FLASH, DLST_INIT_DOWNLOAD,
                           DLST_DOWNLOAD};
    if (generation == 2) expected << DLST_CHECK_FLASH;
    expected << DLST_COMPLETE;
    QCOMPARE(steps, expected);
    // The flash check reports progress 0 and then 1. Generation 1 raises no CHECK_FLASH event at
    // all.
    QCOMPARE(rig.progress(DLST_CHECK_FLASH), generation == 2 ? (QList<int>{0, 1}) : QList<int>{});

    // The new application runs and the port is back at its own speed.
    QCOMPARE(instrument.mode(), VirtualInstrument::Mode::Application);
    // The identification read back with "GV 1" comes from the new image, which shows the
    // application really started.
    QCOMPARE(instrument.feed("GV 1\r"), QByteArray("HRV-2600 2.05\r\n"));
    QCOMPARE(rig.port->settings(), kNormal);
    QVERIFY(!rig.loader.highSpeed());
    if (generation == 2) {
        // The checksum covers whole blocks up to the end of the main pass.
        const qint64 end = 0x4010 + 16 * ((highest - 0x4010) / 16 + 1);
        // The checksum range starts at 0x4000, so it includes the head block written last.
        const quint16 crc = Fixture::crc(Fixture::flat(image).mid(0x4000, end - 0x4000));
        QCOMPARE(instrument.bootLoader().display().value(7), "CRC " + QByteArray::number(crc) + " ok");
    }
}

void TestFlashBootLoader::initialisation_data() {
    // Each entry is one scripted answer to "M", queued in order; the last one keeps being given.
    QTest::addColumn<QByteArrayList>("probeAnswers");  // successive answers to "M", the last repeated
    QTest::addColumn<QByteArray>("versionAnswer");
    QTest::addColumn<QByteArray>("speedAnswer");
    QTest::addColumn<bool>("useFBL1");
    QTest::addColumn<bool>("disableHighSpeed");
    QTest::addColumn<QByteArrayList>("commands");  // up to the first erase command
    QTest::addColumn<QByteArray>("eraseCommand");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<QStringList>("settings");

    // An application answers "M" with a syntax error, the monitor announces itself, and "##" marks
    // a boot loader that is ready.
    const QByteArray app = "*1 syntax error", monitor = "** Monitor", ready = "##";
    const QByteArray fbl2 = "FBL 2.10 Kavell", high = "38400 Baud";
    // Sent once per attempt to get from the application into the monitor. The rows show at most
    // three attempts before the loader moves on to "M", "Q".
    const QByteArrayList enter{"XX 4827", "XMon"};
    // The explicit size 9 keeps the trailing NUL, which QByteArray's const char* constructor would
    // otherwise stop before.
    const QByteArrayList highSpeedDialogue{"Y", driverVersionLine(), QByteArray("D5Mode H\0", 9), "M"};

    QTest::newRow("application firmware")
        << QByteArrayList{app, monitor, ready} << fbl2 << high << false << false
        << QByteArrayList{"M"} + enter + QByteArrayList{"M", "Q"} + highSpeedDialogue + QByteArrayList{"M"}
        << QByteArray("EA") << true << QStringList{kHigh};
    // Three failed entries are followed by success on the fourth "M", so the enter pair appears
    // three times.
    QTest::newRow("monitor on the third attempt")
        << QByteArrayList{app, app, app, monitor, ready} << fbl2 << high << false << false
        << QByteArrayList{"M"} + enter + QByteArrayList{"M"} + enter + QByteArrayList{"M"} + enter +
               QByteArrayList{"M", "Q"} + highSpeedDialogue + QByteArrayList{"M"}
        << QByteArray("EA") << true << QStringList{kHigh};
    // Never reaching the monitor still ends in a version query. It counts as "not supported", and
    // no speed change happens.
    QTest::newRow("monitor never reached")
        << QByteArrayList{app} << QByteArray() << QByteArray() << false << false
        << QByteArrayList{"M"} + enter + QByteArrayList{"M"} + enter + QByteArrayList{"M"} + enter +
               QByteArrayList{"M", "Q"}
        << QByteArray() << false << QStringList{};
    QTest::newRow("boot monitor") << QByteArrayList{monitor, ready} << fbl2 << high << false << false
                                  << QByteArrayList{"M", "Q"} + highSpeedDialogue + QByteArrayList{"M"}
                                  << QByteArray("EA") << true << QStringList{kHigh};
    // An immediate "##" skips the version query and the speed dialogue, so the commands go
    // straight from "M", "M" to the erase command.
    QTest::newRow("boot loader ready")
        << QByteArrayList{ready} << QByteArray() << QByteArray() << false << false << QByteArrayList{"M", "M"}
        << QByteArray("EA") << true << QStringList{};
    // At high speed, erased bytes first bring a loader that was cut off inside a block back in step.
    QTest::newRow("nothing answers") << QByteArrayList{} << QByteArray() << QByteArray() << false << false
                                     << QByteArrayList{"M", kLoaderResync.chopped(1), "M", "Q"}
                                     << QByteArray() << false << QStringList{kHigh, kNormal};
    // 1.50 is driven as generation 1: its erase command is "P" and no speed dialogue follows.
    QTest::newRow("version 1.50 is generation 1")
        << QByteArrayList{monitor} << QByteArray("FBL 1.50 Kavell") << QByteArray() << false << false
        << QByteArrayList{"M", "Q"} << QByteArray("P") << true << QStringList{};
    // setUseFBL1 forces the generation 1 path even though the version would allow generation 2.
    QTest::newRow("version 2.10 driven as generation 1")
        << QByteArrayList{monitor} << fbl2 << QByteArray() << true << false << QByteArrayList{"M", "Q"}
        << QByteArray("P") << true << QStringList{};
    QTest::newRow("version 0.99") << QByteArrayList{monitor} << QByteArray("FBL 0.99 Kavell") << QByteArray()
                                  << false << false << QByteArrayList{"M", "Q"} << QByteArray() << false
                                  << QStringList{};
    // The version is read up to a blank; at the end of the reply there is none.
    QTest::newRow("no blank after the version")
        << QByteArrayList{monitor} << QByteArray("FBL 2.10") << QByteArray() << false << false
        << QByteArrayList{"M", "Q"} << QByteArray() << false << QStringList{};
    // Reply lines from fuzzing: converting the numbers overflowed.
    QTest::newRow("version of forty digits")
        << QByteArrayList{monitor} << QByteArray("FBL 3333333333333333333333333333333333333331.50 Kavell")
        << QByteArray() << false << false << QByteArrayList{"M", "Q"} << QByteArray() << false
        << QStringList{};
    QTest::newRow("minor version of forty digits")
        << QByteArrayList{monitor} << QByteArray("FBL 2.3333333333333333333333333333333333333333 Kavell")
        << QByteArray() << false << false << QByteArrayList{"M", "Q"} << QByteArray() << false
        << QStringList{};
    QTest::newRow("version without a point")
        << QByteArrayList{monitor} << QByteArray("FBL 210 Kavell") << QByteArray() << false << false
        << QByteArrayList{"M", "Q"} << QByteArray() << false << QStringList{};
    // A refused speed dialogue still leads on to the erase command, and the port settings are
    // never changed.
    QTest::newRow("high speed refused")
        << QByteArrayList{monitor, ready} << fbl2 << QByteArray("Normal speed") << false << false
        << QByteArrayList{"M", "Q"} + highSpeedDialogue + QByteArrayList{"M"} << QByteArray("EA") << true
        << QStringList{};
    // With high speed disabled, "X" and a mode line with two blanks replace the "Y" dialogue,
    // again as 9 bytes with a trailing NUL.
    QTest::newRow("high speed disabled")
        << QByteArrayList{monitor, ready} << fbl2 << high << false << true
        << QByteArrayList{"M", "Q", "X", QByteArray("D5Mode  \0", 9), "M", "M"} << QByteArray("EA") << true
        << QStringList{};
    // The repeated monitor answer means the "M" after the dialogue never returns "##". The port is
    // left at high speed, and the download is treated as unsupported.
    QTest::newRow("not ready after high speed")
        << QByteArrayList{monitor} << fbl2 << high << false << false
        << QByteArrayList{"M", "Q"} + highSpeedDialogue << QByteArray() << false << QStringList{kHigh};
}

void TestFlashBootLoader::initialisation() {
    QFETCH(QByteArrayList, probeAnswers);
    QFETCH(QByteArray, versionAnswer);
    QFETCH(QByteArray, speedAnswer);
    QFETCH(bool, useFBL1);
    QFETCH(bool, disableHighSpeed);
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, eraseCommand);
    QFETCH(bool, supported);
    QFETCH(QStringList, settings);

    LoaderRig rig;
    // answer() is called once per entry, so the answers to "M" are handed out in sequence.
    for (const QByteArray& answer : probeAnswers) rig.port->answer("M", {{answer}});
    if (!versionAnswer.isEmpty()) rig.port->answer("Q", {{versionAnswer}});
    // The same answer is scripted for "Y" and "X" because rows differ in which of the two the
    // loader sends.
    if (!speedAnswer.isEmpty()) {
        rig.port->answer("Y", {{speedAnswer}});
        rig.port->answer("X", {{speedAnswer}});
    }
    rig.loader.setUseFBL1(useFBL1);
    rig.loader.setDisableHighSpeedDownload(disableHighSpeed);

    // No answer to any erase command is scripted, so every row fails. The test only inspects the
    // path up to the erase.
    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4200))));
    if (supported) {
        // For a supported loader the failure must come from a later step, not from the version
        // check.
        QCOMPARE(rig.commandsBefore(eraseCommand), commands);
        QVERIFY(rig.port->commands().contains(eraseCommand));
        QVERIFY(rig.loader.DownloadError() != DLES_FBL_NOT_SUPPORTED);
    } else {
        // For an unsupported loader the whole command list must match, with nothing sent after the
        // probe.
        QCOMPARE(rig.port->commands(), commands);
        QCOMPARE(rig.loader.DownloadError(), int(DLES_FBL_NOT_SUPPORTED));
        QCOMPARE(rig.count(DLST_FAILED), 1);
        QCOMPARE(rig.statuses.last().error, int(DLES_FBL_NOT_SUPPORTED));
    }
    // The settings change only where the speed does; the saved ones come back after a failed probe.
    QCOMPARE(rig.port->settingsHistory, settings);
    // None of these outcomes raises the Error signal; they are reported through DownloadError and
    // the status events.
    QCOMPARE(rig.errors, QStringList{});
}

void TestFlashBootLoader::blockCounts_data() {
    QTest::addColumn<qint64>("highest");
    // Blocks are counted from 0x4010 as (highest − 0x4010) / 16 + 1. 0x410F gives 255 / 16 + 1 =
    // 16, 0x4110 gives 256 / 16 + 1 = 17, and 0x411F gives 271 / 16 + 1 = 17.
    QTest::addColumn<int>("mainBlocks");

    // A valid file carries its identification at 0x4100, so no image that passes the check ends lower.
    QTest::newRow("0x410F") << qint64(0x410F) << 16;
    QTest::newRow("0x4110") << qint64(0x4110) << 17;
    QTest::newRow("0x411F") << qint64(0x411F) << 17;
}

void TestFlashBootLoader::blockCounts() {
    QFETCH(qint64, highest);
    QFETCH(int, mainBlocks);

    LoaderRig rig;
    VirtualInstrument& instrument = rig.connect(instrumentSettings("2.10"));
    const bool ok = rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", highest)));
    const auto writes = instrument.bootLoader().writes();
    QVERIFY(ok);
    // Exactly two writes: the main pass starting at 0x4010, then the head-block pass of two
    // blocks.
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[0].start, 0x4010);
    QCOMPARE((writes[0].end - writes[0].start) / 16, mainBlocks);
    QCOMPARE((writes[1].end - writes[1].start) / 16, 2);
}

void TestFlashBootLoader::progressEvents() {
    LoaderRig rig;
    rig.connect(instrumentSettings("2.10"));
    // 3184 bytes after 0x4010 make 200 blocks, 0.5 % each: the halves go to the even neighbour.
    QVERIFY(rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4010 + 3184))));
    QCOMPARE(rig.progress(DLST_DOWNLOAD), (QList<int>{0, 0, 32, 64, 96, 100}));

    // The generation 1 path must report the same progress sequence for the same image.
    LoaderRig first;
    first.connect(instrumentSettings("1.50"));
    QVERIFY(first.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4010 + 3184))));
    QCOMPARE(first.progress(DLST_DOWNLOAD), (QList<int>{0, 0, 32, 64, 96, 100}));
}

void TestFlashBootLoader::checksumMismatchKeepsHeadBlockOff() {
    LoaderRig rig;
    VirtualInstrument::Settings settings = instrumentSettings("2.10");
    settings.bootLoader.wrongChecksum = true;
    VirtualInstrument& instrument = rig.connect(settings);
    // An earlier failure leaves its error, which a checksum mismatch does not replace.
    QVERIFY(!rig.loader.Download(mDir.filePath(QStringLiteral("missing.a20"))));
    rig.statuses.clear();

    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4400))));
    QCOMPARE(rig.loader.DownloadError(), int(DLES_FILE_NOT_FOUND));
    QCOMPARE(rig.count(DLST_FAILED), 0);
    // The check ran, giving progress 0 then 1, but its failure raises no FAILED event and sets no
    // new error code.
    QCOMPARE(rig.progress(DLST_CHECK_FLASH), (QList<int>{0, 1}));
    const auto writes = instrument.bootLoader().writes();
    // Only the main pass was written. The 16 bytes at 0x4000 stay 0xFF, the erased value.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].start, 0x4010);
    QVERIFY(instrument.bootLoader().flash().mid(0x4000, 16) == QByteArray(16, '\xFF'));
    QVERIFY(instrument.bootLoader().display().value(7).endsWith(" failed"));
    QVERIFY(!rig.port->commands().contains("R"));
    // With no start command sent, the instrument stays in the boot monitor.
    QCOMPARE(instrument.mode(), VirtualInstrument::Mode::BootMonitor);
}

void TestFlashBootLoader::checksumNeedsEndAddress() {
    // Without an end address there is nothing to compare: a flash that reports the checksum of nothing must
    // not pass for one holding the image.
    LoaderRig rig;
    rig.port->answer("M", {"##"});
    rig.port->answer("EA", {"#0 erased"});
    rig.port->answer("B", {"blank"});
    // The explicit size keeps the embedded NUL after "A"; without it the command would be cut to
    // one byte.
    rig.port->answer(QByteArray("A\0\x40\x10", 4), {"0x004010"});
    rig.port->answer(QByteArray("A\0\x40\0", 4), {"0x004000"});
    // "?" to "I" gives the loader no end address, while "Z" still answers, so only the missing
    // address can stop the download.
    rig.port->answer("I", {"?"});
    rig.port->answer("Z", {"Z 0xFFFF"});
    rig.port->answer("R", {"#0 start"});

    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x41FF))));
    // Neither the head-block address nor the start command may be sent.
    QVERIFY(!rig.port->commands().contains(QByteArray("A\0\x40\0", 4)));
    QVERIFY(!rig.port->commands().contains("R"));
    QCOMPARE(rig.count(DLST_FAILED), 0);
}

void TestFlashBootLoader::blocksLostAtTheEnd_data() {
    QTest::addColumn<int>("lostBlocks");
    QTest::newRow("the last 40 blocks") << 40;
    QTest::newRow("the last block") << 1;
}

void TestFlashBootLoader::blocksLostAtTheEnd() {
    QFETCH(int, lostBlocks);

    // 291 blocks in the main pass; the line loses the last ones, and the instrument's end address with them.
    const Image image = Fixture::image("HRV-2600 2.05", 0x4010 + 291 * 16 - 1);
    const QString file = firmwareFile(mDir, image);
    // Five bytes, terminator included, so it matches the address write exactly as
    // bytesBeforeBlocks needs.
    const QByteArray mainPass("A\0\x40\x10\r", 5);
    qint64 through = 0;
    {
        // A clean run on its own rig measures how many bytes precede the first block, so the loss
        // can be placed at a known block in the byte stream.
        LoaderRig clean;
        clean.connect(instrumentSettings("2.10"));
        QVERIFY(clean.loader.Download(file));
        through = clean.bytesBeforeBlocks(mainPass);
        QVERIFY(through > 0);
    }
    LoaderRig rig;
    VirtualInstrument::Settings settings = instrumentSettings("2.10");
    // Each block counts as 17 bytes on the line, the one-byte "Q" plus 16 data bytes. With 40 lost
    // blocks, loss starts after through + 251 × 17 bytes and covers 680 bytes.
    settings.loseFrom = through + (291 - lostBlocks) * 17;
    settings.loseCount = lostBlocks * 17;
    VirtualInstrument& instrument = rig.connect(settings);

    QVERIFY(!rig.loader.Download(file));
    QVERIFY2(rig.loader.lastOutcome().problem.contains(QLatin1String("blocks were lost")),
             qPrintable(rig.loader.lastOutcome().problem));
    // The instrument's last write ends where the lost blocks begin: 0x4010 + 251 × 16 when 40 are
    // lost.
    QCOMPARE(instrument.bootLoader().writes().last().end, qint64(0x4010 + (291 - lostBlocks) * 16));
    // Never made runnable, never started.
    QVERIFY(instrument.bootLoader().flash().mid(0x4000, 16) == QByteArray(16, '\xFF'));
    QVERIFY(!rig.port->commands().contains("R"));
    QCOMPARE(rig.count(DLST_COMPLETE), 0);
    // The outcome records that the flash was left erased, because the head block never went in.
    QCOMPARE(rig.loader.lastOutcome().flash, DownloadOutcome::Flash::Erased);
}

void TestFlashBootLoader::lateComplaint_data() {
    QTest::addColumn<QByteArray>("fblVersion");
    QTest::addColumn<int>("complainAfter");

    // 0x4010 … 0x4FFF: 255 blocks or records in the main pass.
    QTest::newRow("generation 2, after the last block") << QByteArray("2.10") << 255;
    QTest::newRow("generation 2, after block 200") << QByteArray("2.10") << 200;
    QTest::newRow("generation 1, after the last record") << QByteArray("1.50") << 255;
    QTest::newRow("generation 1, after record 200") << QByteArray("1.50") << 200;
}

void TestFlashBootLoader::lateComplaint() {
    QFETCH(QByteArray, fblVersion);
    QFETCH(int, complainAfter);

    LoaderRig rig;
    VirtualInstrument::Settings settings = instrumentSettings(fblVersion);
    settings.bootLoader.complainAfterBlocks = complainAfter;
    // Delayed delivery means the complaint only arrives after the loader has written further
    // ahead. A late complaint must still fail the download.
    VirtualInstrument& instrument = rig.connect(settings, true);

    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-2600 2.05", 0x4FFF))));
    QCOMPARE(rig.loader.DownloadError(), int(DLES_COMMUNICATION_ERROR));
    QVERIFY2(rig.loader.lastOutcome().problem.contains(QLatin1String("#2 overrun")),
             qPrintable(rig.loader.lastOutcome().problem));
    QCOMPARE(rig.count(DLST_COMPLETE), 0);
    QVERIFY(instrument.bootLoader().flash().mid(0x4000, 16) == QByteArray(16, '\xFF'));
    QVERIFY(!rig.port->commands().contains("R"));
}

void TestFlashBootLoader::fileChangedAfterCheck_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("replaced by another family's firmware") << "foreign";
    QTest::newRow("replaced by a shorter image") << "shorter";
    QTest::newRow("deleted") << "deleted";
}

void TestFlashBootLoader::fileChangedAfterCheck() {
    QFETCH(QString, change);

    // What was checked is what is written, whatever happens to the file once the flash is erased.
    LoaderRig rig;
    VirtualInstrument& instrument = rig.connect(instrumentSettings("2.10"));
    const Image image = Fixture::image("HRV-2600 2.05", 0x4A00);
    const QString file = firmwareFile(mDir, image, QStringLiteral("changed.a20"));
    // The file is changed while the erase step is reported, which is after the file check. QVERIFY
    // inside the lambda records a failure and returns from the lambda.
    QObject::connect(&rig.loader, &CFlashBootLoader::DownloadStatus, [&](qint32 status, qint16, qint32) {
        if (status != DLST_ERASE_FLASH) return;
        if (change == QLatin1String("deleted")) QVERIFY(QFile::remove(file));
        if (change == QLatin1String("foreign"))
            QVERIFY(Fixture::write(file, Fixture::sRecords(Fixture::image("ABC-1 1.00", 0x5000))));
        if (change == QLatin1String("shorter"))
            QVERIFY(Fixture::write(file, Fixture::sRecords(Fixture::image("HRV-2600 2.06", 0x4200))));
    });

    QVERIFY(rig.loader.Download(file));
    QCOMPARE(rig.errors, QStringList{});
    // The flash and the identification must match the image as it was checked, not the file as it
    // is now.
    QCOMPARE(instrument.bootLoader().flash(), Fixture::flat(image, 0x80000));
    QCOMPARE(instrument.bootLoader().identification(), QByteArray("HRV-2600 2.05"));
}

void TestFlashBootLoader::missingAnswers_data() {
    QTest::addColumn<QByteArrayList>("readyAnswers");  // successive answers to "M", the last repeated
    QTest::addColumn<QByteArray>("eraseAnswer");
    QTest::addColumn<QByteArray>("blankAnswer");
    QTest::addColumn<int>("eraseCommands");
    QTest::addColumn<QString>("problem");

    // The loader is ready twice and then falls silent, so only one erase is sent.
    QTest::newRow("erase unanswered, loader gone") << QByteArrayList{"##", "##", ""} << QByteArray()
                                                   << QByteArray("blank") << 1 << "did not confirm erasing";
    // "##" keeps answering while the erase never does, and the row expects four erase commands.
    QTest::newRow("erase unanswered four times")
        << QByteArrayList{"##"} << QByteArray() << QByteArray("blank") << 4 << "did not confirm erasing";
    QTest::newRow("blank check unanswered") << QByteArrayList{"##"} << QByteArray("#0 erased") << QByteArray()
                                            << 1 << "did not answer the blank check";
}

void TestFlashBootLoader::missingAnswers() {
    QFETCH(QByteArrayList, readyAnswers);
    QFETCH(QByteArray, eraseAnswer);
    QFETCH(QByteArray, blankAnswer);
    QFETCH(int, eraseCommands);
    QFETCH(QString, problem);

    // Silence is no answer: nothing is written onto a flash that was not shown to be erased.
    LoaderRig rig;
    for (const QByteArray& answer : readyAnswers)
        rig.port->answer("M", answer.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{answer});
    if (!eraseAnswer.isEmpty()) rig.port->answer("EA", {eraseAnswer});
    if (!blankAnswer.isEmpty()) rig.port->answer("B", {blankAnswer});
    QStringList waits;
    // Waiting reports what the loader is waiting for while an answer is outstanding.
    QObject::connect(&rig.loader, &CFlashBootLoader::Waiting, [&](const QString& what) { waits << what; });

    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4200))));
    QCOMPARE(rig.loader.DownloadError(), int(DLES_FLASH_NOT_ERASED));
    QCOMPARE(int(rig.port->commands().count("EA")), eraseCommands);
    QVERIFY2(rig.loader.lastOutcome().problem.contains(problem),
             qPrintable(rig.loader.lastOutcome().problem));
    QCOMPARE(rig.loader.lastOutcome().flash, DownloadOutcome::Flash::Erased);
    // Neither an address command nor a block may go out onto a flash not shown to be erased.
    QVERIFY(std::none_of(rig.port->writes.cbegin(), rig.port->writes.cend(),
                         [](const QByteArray& w) { return w.startsWith('A') || w == "Q"; }));
    // Every unanswered erase said what it was waiting for.
    QCOMPARE(int(waits.size()), eraseAnswer.isEmpty() ? eraseCommands : 0);
    for (const QString& what : waits) QVERIFY(what.contains(QLatin1String("erase the flash")));
}

void TestFlashBootLoader::cancelBetweenBlocks_data() {
    QTest::addColumn<QByteArray>("fblVersion");
    QTest::newRow("generation 2") << QByteArray("2.10");
    QTest::newRow("generation 1") << QByteArray("1.50");
}

void TestFlashBootLoader::cancelBetweenBlocks() {
    QFETCH(QByteArray, fblVersion);

    // Asked to stop while writing, the loader stops after a whole block and never writes the head block.
    LoaderRig rig;
    VirtualInstrument& instrument = rig.connect(instrumentSettings(fblVersion));
    QObject::connect(&rig.loader, &CFlashBootLoader::DownloadStatus,
                     [&](qint32 status, qint16 progress, qint32) {
                         // cancel() is called from inside the status handler at the first positive
                         // download progress, so the request lands while blocks are being written.
                         if (status == DLST_DOWNLOAD && progress > 0) rig.loader.cancel();
                     });

    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-2600 2.05", 0x8000))));
    QVERIFY(rig.loader.lastOutcome().cancelled);
    QCOMPARE(rig.loader.lastOutcome().flash, DownloadOutcome::Flash::Erased);
    QVERIFY(rig.loader.lastOutcome().message().contains(QLatin1String("now has no application firmware")));
    // The instrument must not be left expecting raw block bytes after the stop.
    QVERIFY(!instrument.bootLoader().takesRawBytes());
    // More than 64 blocks were received, yet fewer than (0x8000 − 0x4010) / 16 = 1023, so the stop
    // came mid-pass.
    QVERIFY(instrument.bootLoader().blocksReceived() > 64);
    QVERIFY(instrument.bootLoader().blocksReceived() < (0x8000 - 0x4010) / 16);
    QVERIFY(instrument.bootLoader().flash().mid(0x4000, 16) == QByteArray(16, '\xFF'));
    QVERIFY(!rig.port->commands().contains("R"));
}

void TestFlashBootLoader::unreachableBootLoaderSaysWhy_data() {
    QTest::addColumn<QByteArrayList>("probeAnswers");  // successive answers to "M", the last repeated
    QTest::addColumn<QByteArray>("versionAnswer");
    QTest::addColumn<QString>("problem");

    // Only an old boot loader is "not supported"; silence and a garbled answer say what they are.
    QTest::newRow("nothing answers") << QByteArrayList{} << QByteArray() << "did not answer, neither";
    // The application answers once and then nothing answers, which gives a different text from
    // total silence.
    QTest::newRow("monitor silent after the application")
        << QByteArrayList{"*1 syntax error", ""} << QByteArray() << "did not answer the question";
    // The version reply carries a non-ASCII byte, so the version cannot be read.
    QTest::newRow("noisy version answer")
        << QByteArrayList{"** Monitor"} << QByteArray("F\xC2L 2.10 Kavell") << "was not readable";
    QTest::newRow("old boot loader") << QByteArrayList{"** Monitor"} << QByteArray("FBL 0.99 Kavell")
                                     << "is not supported";
}

void TestFlashBootLoader::unreachableBootLoaderSaysWhy() {
    QFETCH(QByteArrayList, probeAnswers);
    QFETCH(QByteArray, versionAnswer);
    QFETCH(QString, problem);

    LoaderRig rig;
    for (const QByteArray& answer : probeAnswers)
        rig.port->answer("M", answer.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{answer});
    if (!versionAnswer.isEmpty()) rig.port->answer("Q", {versionAnswer});

    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4200))));
    // All four rows share one error code; only the message text tells the causes apart.
    QCOMPARE(rig.loader.DownloadError(), int(DLES_FBL_NOT_SUPPORTED));
    const QString message = rig.loader.lastOutcome().message();
    QVERIFY2(message.contains(problem), qPrintable(message));
    // Every one of these messages must also say that the flash was not erased.
    QVERIFY2(message.contains(QLatin1String("The flash was not erased")), qPrintable(message));
}

void TestFlashBootLoader::failures_data() {
    QTest::addColumn<QByteArray>("fblVersion");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("file");  // "valid", "missing", "invalid"
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("failedEvents");

    QTest::newRow("file missing") << QByteArray("2.10") << QString() << "missing" << int(DLES_FILE_NOT_FOUND)
                                  << 1;
    QTest::newRow("foreign firmware")
        << QByteArray("2.10") << QString() << "invalid" << int(DLES_INVALID_FILE) << 1;
    QTest::newRow("no boot loader") << QByteArray("2.10") << "absent"
                                    << "valid" << int(DLES_FBL_NOT_SUPPORTED) << 1;
    QTest::newRow("erase fails, generation 2") << QByteArray("2.10") << "blank"
                                               << "valid" << int(DLES_FLASH_NOT_ERASED) << 1;
    QTest::newRow("erase fails, generation 1") << QByteArray("1.50") << "blank"
                                               << "valid" << int(DLES_FLASH_NOT_ERASED) << 1;
    // The block writing reports the failure, and the procedure once more.
    QTest::newRow("complaint while streaming, generation 2") << QByteArray("2.10") << "complain"
                                                             << "valid" << int(DLES_COMMUNICATION_ERROR) << 2;
    QTest::newRow("complaint while streaming, generation 1") << QByteArray("1.50") << "complain"
                                                             << "valid" << int(DLES_COMMUNICATION_ERROR) << 2;
    // Nothing acknowledges the records; silence at the end record must not pass for success.
    QTest::newRow("silent after erasing, generation 1") << QByteArray("1.50") << "quiet9"
                                                        << "valid" << int(DLES_COMMUNICATION_ERROR) << 2;
}

void TestFlashBootLoader::failures() {
    QFETCH(QByteArray, fblVersion);
    QFETCH(QString, fault);
    QFETCH(QString, file);
    QFETCH(int, error);
    QFETCH(int, failedEvents);

    LoaderRig rig;
    VirtualInstrument::Settings settings = instrumentSettings(fblVersion);
    settings.bootLoader.absent = fault == QLatin1String("absent");
    settings.bootLoader.blankCheckFails = fault == QLatin1String("blank");
    if (fault == QLatin1String("complain")) settings.bootLoader.complainAfterBlocks = 3;
    // "quiet9".mid(5) is "9"; a missing or non-numeric suffix would give 0.
    if (fault.startsWith(QLatin1String("quiet"))) settings.stopAfterLines = fault.mid(5).toInt();
    VirtualInstrument& instrument = rig.connect(settings);

    // The default path names a file that is never written, which serves the "missing" row.
    QString path = mDir.filePath(QStringLiteral("nothing.a20"));
    if (file == QLatin1String("valid")) path = firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4400));
    // A different identification at the same size gives a file that fails the family check.
    if (file == QLatin1String("invalid")) path = firmwareFile(mDir, Fixture::image("ABC-1 1.00", 0x4400));

    QVERIFY(!rig.loader.Download(path));
    QCOMPARE(rig.loader.DownloadError(), error);
    QCOMPARE(rig.count(DLST_FAILED), failedEvents);
    QCOMPARE(rig.statuses.last().status, int(DLST_FAILED));
    QCOMPARE(rig.statuses.last().error, error);
    QCOMPARE(rig.count(DLST_COMPLETE), 0);
    QCOMPARE(rig.errors, QStringList{});
    // A bad file is rejected before anything is written to the port.
    if (file != QLatin1String("valid")) QVERIFY(rig.port->writes.isEmpty());
    // Whatever went wrong, the application area never got its head block.
    QVERIFY(instrument.bootLoader().flash().mid(0x4000, 16) == QByteArray(16, '\xFF'));
}

void TestFlashBootLoader::scriptedRefusals_data() {
    QTest::addColumn<QByteArray>("addressAnswer");
    QTest::addColumn<QByteArray>("startAnswer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("failedEvents");
    // "blocks" counts the "Q" commands. 0x41FF gives (0x1EF) / 16 + 1 = 31 main-pass blocks plus 2
    // for the head block, 33 in all.
    QTest::addColumn<int>("blocks");

    QTest::newRow("all well") << QByteArray("0x004010") << QByteArray("#0 start") << true
                              << int(DLES_NO_ERROR) << 0 << 33;
    QTest::newRow("address echoed wrongly")
        << QByteArray("0x004000") << QByteArray() << false << int(DLES_COMMUNICATION_ERROR) << 1 << 0;
    QTest::newRow("address without 0x0")
        << QByteArray("4010") << QByteArray() << false << int(DLES_COMMUNICATION_ERROR) << 1 << 0;
    // A refused start fails the download without a failure status.
    QTest::newRow("start refused") << QByteArray("0x004010") << QByteArray("#1 no application") << false
                                   << int(DLES_NO_ERROR) << 0 << 33;
    // No answer to the start, and no application answering afterwards: nothing shows it runs.
    QTest::newRow("start unanswered")
        << QByteArray("0x004010") << QByteArray() << false << int(DLES_NO_ERROR) << 0 << 33;
}

void TestFlashBootLoader::scriptedRefusals() {
    QFETCH(QByteArray, addressAnswer);
    QFETCH(QByteArray, startAnswer);
    QFETCH(bool, ok);
    QFETCH(int, error);
    QFETCH(int, failedEvents);
    QFETCH(int, blocks);

    // 0x4010 … 0x41FF: 31 blocks in the main pass up to 0x4200, two for the head block.
    const Image image = Fixture::image("HRV-F1 1.12", 0x41FF);
    const QByteArray flash = Fixture::flat(image);
    LoaderRig rig;
    rig.port->answer("M", {{"##"}});
    rig.port->answer("EA", {{"#0 erased"}});
    rig.port->answer("B", {{"blank"}});
    rig.port->answer(QByteArray("A\0\x40\x10", 4), {{addressAnswer}});
    rig.port->answer(QByteArray("A\0\x40\0", 4), {{"0x004000"}});
    rig.port->answer("I", {{"I,210,4000,7FFFF,0,4200"}});
    // The first "Z" answer is the checksum before the head block is written, so its first 16 bytes
    // are taken as 0xFF. The second "Z" answer covers the complete range.
    QByteArray passZero = flash.mid(0x4000, 0x200);
    passZero.replace(0, 16, QByteArray(16, '\xFF'));
    rig.port->answer("Z", {"Z 0x" + QByteArray::number(Fixture::crc(passZero), 16)});
    rig.port->answer("Z", {"Z 0x" + QByteArray::number(Fixture::crc(flash.mid(0x4000, 0x200)), 16)});
    // With no scripted answer, "R" meets silence, which the "start unanswered" row relies on.
    if (!startAnswer.isEmpty()) rig.port->answer("R", {{startAnswer}});

    QCOMPARE(rig.loader.Download(firmwareFile(mDir, image)), ok);
    QCOMPARE(rig.loader.DownloadError(), error);
    QCOMPARE(rig.count(DLST_FAILED), failedEvents);
    QCOMPARE(rig.count(DLST_COMPLETE), ok ? 1 : 0);
    // An address echo that does not match stops the download before any block goes out.
    QCOMPARE(int(rig.port->commands().count("Q")), blocks);
}

void TestFlashBootLoader::versionQuery_data() {
    QTest::addColumn<QByteArrayList>("answers");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("queries");

    // The version is the text between the leading CR LF CR and the trailing "##".
    const QByteArray text = "\r\n\rFBL 2.10 Kavell##";
    QTest::newRow("text between CR LF CR and ##") << QByteArrayList{text} << "FBL 2.10 Kavell" << 1;
    QTest::newRow("repeated after protocol violations")
        << QByteArrayList{"*7 protocol violation", "*7 protocol violation", text} << "FBL 2.10 Kavell" << 3;
    // After five protocol violations the last reply is returned as it came, with its CR.
    QTest::newRow("five attempts at most")
        << QByteArrayList{"*7 protocol violation"} << "*7 protocol violation\r" << 5;
    // The expected value shows leading blanks dropped while trailing blanks and the CR are kept.
    QTest::newRow("no markers: the reply as it is") << QByteArrayList{"  FBL 1.50  "} << "FBL 1.50  \r" << 1;
    // With no answer the result is an empty string after a single query.
    QTest::newRow("no answer") << QByteArrayList{} << QString() << 1;
}

void TestFlashBootLoader::versionQuery() {
    QFETCH(QByteArrayList, answers);
    QFETCH(QString, version);
    QFETCH(int, queries);

    LoaderRig rig;
    for (const QByteArray& answer : answers) rig.port->answer("GV F", {{answer}});
    QCOMPARE(rig.loader.GetVersion(), version);
    QCOMPARE(int(rig.port->commands().count("GV F")), queries);
}

void TestFlashBootLoader::versionFromInstrument() {
    // The same version must come back whether the instrument starts in the application or in the
    // monitor.
    for (bool application : {true, false}) {
        LoaderRig rig;
        rig.connect(instrumentSettings("1.50", application));
        QCOMPARE(rig.loader.GetVersion(), QStringLiteral("FBL 1.50 Kavell"));
    }
}

void TestFlashBootLoader::downloadErrorTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "No error";
    QTest::newRow("1") << 1 << "Firmware file not found";
    QTest::newRow("2") << 2 << "Invalid Firmware file";
    QTest::newRow("3") << 3 << "Boot Loader not supported";
    QTest::newRow("4") << 4 << "Firmware not erased";
    QTest::newRow("5") << 5 << "Communication error";
    // Codes outside 0 to 5 give an empty text.
    QTest::newRow("6") << 6 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestFlashBootLoader::downloadErrorTexts() {
    QFETCH(int, error);
    QFETCH(QString, text);
    LoaderRig rig;
    QCOMPARE(rig.loader.GetDownloadErrorText(error), text);
}

void TestFlashBootLoader::tracing_data() {
    QTest::addColumn<bool>("trace");
    QTest::addColumn<bool>("file");
    QTest::newRow("events and file") << true << true;
    QTest::newRow("events only") << true << false;
    QTest::newRow("off") << false << true;
}

void TestFlashBootLoader::tracing() {
    QFETCH(bool, trace);
    QFETCH(bool, file);

    LoaderRig rig;
    rig.connect(instrumentSettings("2.10"));
    // The file name includes the data tag so that no row reads a log left by another row.
    const QString traceFile = mDir.filePath(QStringLiteral("trace-%1.log").arg(QTest::currentDataTag()));
    rig.loader.setTrace(trace);
    if (file) rig.loader.setTraceFileName(traceFile);
    QVERIFY(rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4120))));

    if (!trace) {
        QVERIFY(rig.sent.isEmpty());
        QVERIFY(rig.received.isEmpty());
        QVERIFY(!QFile::exists(traceFile));
        return;
    }
    QCOMPARE(rig.sent.first(), QStringLiteral("M\r"));
    // The instrument starts in the application, so the first reply to "M" is the syntax error.
    QCOMPARE(rig.received.first(), QStringLiteral("*1 syntax error\r"));
    // Blocks go out as "Q" and their bytes in hexadecimal.
    qsizetype block = 0;
    while (block < rig.sent.size() && !rig.sent[block].startsWith(QLatin1Char('A'))) ++block;
    block = rig.sent.indexOf(QStringLiteral("Q"), block);
    QVERIFY(block > 0);
    QVERIFY(QRegularExpression(QStringLiteral("^Hex: ([0-9A-F]{2} ){16}$"))
                .match(rig.sent[block + 1])
                .hasMatch());
    if (!file) return;
    QFile log(traceFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray firstLine = log.readLine();
    // The first log line is a date, a time, two blanks and "CMD: M". The command's own CR is
    // followed by the line end CR LF.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d  CMD: M\r\r\n$"))
            .match(QString::fromLatin1(firstLine))
            .hasMatch(),
        firstLine.constData());
}

void TestFlashBootLoader::closedPort() {
    LoaderRig rig;
    // With the port closed, both calls fail, and each raises Error once under its own function
    // name with SPE_NOT_OPEN.
    rig.port->setOpen(false);
    QVERIFY(!rig.loader.Download(firmwareFile(mDir, Fixture::image("HRV-F1 1.12", 0x4120))));
    QCOMPARE(rig.loader.GetVersion(), QString());
    QCOMPARE(rig.errors, (QStringList{QStringLiteral("Download %1").arg(SPE_NOT_OPEN),
                                      QStringLiteral("GetVersion %1").arg(SPE_NOT_OPEN)}));
}

// Runs the tests under a core application without a GUI, which is all the fake port and virtual
// clock need.
QTEST_GUILESS_MAIN(TestFlashBootLoader)
#include "tst_flashbootloader.moc"
