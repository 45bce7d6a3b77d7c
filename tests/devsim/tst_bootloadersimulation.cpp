// The virtual instrument's boot monitor and both boot-loader generations, byte by byte: prompts, the
// version, speed, display lines, erasing and programming a flash that only clears bits, the checksum, the
// start of the new application, and the fault injections.

#include <QTest>

#include "BootLoaderSimulation.h"
#include "VirtualInstrument.h"

namespace {

// The monitor's prompt, sent after "M" and after a line it does not know.
const QByteArray prompt = "** Monitor\r\n";
// The loader's ready mark.
const QByteArray ready = "##\r\n";

// Sends one byte per feed call and joins the answers. This shows that the instrument keeps a
// half-received command between calls.
QByteArray feedBytewise(VirtualInstrument& instrument, const QByteArray& input) {
    QByteArray out;
    for (char c : input) out += instrument.feed(QByteArray(1, c));
    return out;
}

// An instrument that starts in the boot monitor. The rows use version "2.10" for generation 2 and
// "1.50" for generation 1.
VirtualInstrument::Settings monitor(const QByteArray& version = "2.10") {
    VirtualInstrument::Settings settings;
    settings.mode = VirtualInstrument::Mode::BootMonitor;
    settings.bootLoader.version = version;
    return settings;
}

// A CRC-16 with polynomial 0x1021, start value 0xFFFF and the most significant bit first, with no
// final XOR. The test compares it with the loader's "Z" answer.
quint16 crc(const QByteArray& bytes) {
    quint16 value = 0xFFFF;
    for (char c : bytes) {
        value ^= static_cast<quint16>(static_cast<quint8>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? static_cast<quint16>((value << 1) ^ 0x1021)
                                     : static_cast<quint16>(value << 1);
    }
    return value;
}

// Builds a Motorola S2 record. The count byte covers the three address bytes, the data and the
// checksum: 16 data bytes give 20, or "14" in hex. The checksum is 0xFF minus the low byte of the
// sum of the count, address and data bytes. The result is written in upper-case hex after "S2".
QByteArray s2(qint64 address, const QByteArray& data) {
    QByteArray body;
    body.append(static_cast<char>(data.size() + 4));
    body.append(static_cast<char>(address >> 16))
        .append(static_cast<char>(address >> 8))
        .append(static_cast<char>(address));
    body += data;
    int sum = 0;
    for (char c : body) sum += static_cast<quint8>(c);
    body.append(static_cast<char>(0xFF - (sum & 0xFF)));
    return "S2" + body.toHex().toUpper();
}

// Sixteen bytes starting at seed and rising by 3, wrapping at 256. block(1) runs 01 04 07 … 2E.
QByteArray block(int seed) {
    QByteArray bytes;
    for (int i = 0; i < 16; ++i) bytes.append(static_cast<char>(seed + i * 3));
    return bytes;
}

}  // namespace

class TestBootLoaderSimulation : public QObject {
    Q_OBJECT

private slots:
    void monitorDialogue_data();
    void monitorDialogue();
    void generation2Programming();
    void flashOnlyClearsBits();
    void rawBytesMayBeFlowControl();
    void generation1Records();
    void faults_data();
    void faults();
    void applicationEntersMonitor();
    void startRunsNewApplication();
    void startWithoutApplication_data();
    void startWithoutApplication();
};

// lineSpeed is the instrument's speed after the whole input: "Y" switches to 38400 and "X" keeps
// 19200.
void TestBootLoaderSimulation::monitorDialogue_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("lineSpeed");

    QTest::newRow("version") << QByteArray("2.10") << QByteArray("Q") << QByteArray("FBL 2.10 Kavell\r\n")
                             << 19200;
    QTest::newRow("version of generation 1")
        << QByteArray("1.50") << QByteArray("Q") << QByteArray("FBL 1.50 Kavell\r\n") << 19200;
    QTest::newRow("version text between CR LF CR and ##")
        << QByteArray("2.10") << QByteArray("GV F\r") << QByteArray("\r\n\rFBL 2.10 Kavell##\r\n") << 19200;
    QTest::newRow("high speed starts the loader")
        << QByteArray("2.10") << QByteArray("YM") << "38400 Baud\r\n" + ready << 38400;
    QTest::newRow("normal speed starts the loader")
        << QByteArray("2.10") << QByteArray("XM\r") << "Normal speed\r\n" + ready + ready << 19200;
    QTest::newRow("generation 1 has no speed switch")
        << QByteArray("1.50") << QByteArray("Y\rM") << prompt + prompt << 19200;
    QTest::newRow("display lines") << QByteArray("2.10") << QByteArray("C4D6Mode H\0M", 12)
                                   << "ok\r\nok\r\n" + prompt << 19200;
    QTest::newRow("address only once the loader runs")
        << QByteArray("2.10") << QByteArray("A\0\x40\x10\r", 5) << prompt << 19200;
    QTest::newRow("address") << QByteArray("2.10") << QByteArray("XA\0\x40\x10\r", 6)
                             << QByteArray("Normal speed\r\n0x004010\r\n") << 19200;
    QTest::newRow("erased flash")
        << QByteArray("2.10") << QByteArray("XEA\rB\rI\rZ\r")
        << QByteArray("Normal speed\r\n#0 erased\r\nblank\r\nI,210,4000,7FFFF,0,4000\r\nZ 0xFFFF\r\n")
        << 19200;
    QTest::newRow("unknown line") << QByteArray("2.10") << QByteArray("HELLO\r") << prompt << 19200;
}

// Each row runs twice, once with the whole input at once and once byte by byte, and both must give
// the same output. Only the first instance's line speed is checked.
void TestBootLoaderSimulation::monitorDialogue() {
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(int, lineSpeed);

    VirtualInstrument whole(monitor(version));
    QCOMPARE(whole.feed(input), expected);
    QCOMPARE(whole.lineSpeed(), lineSpeed);
    VirtualInstrument bytewise(monitor(version));
    QCOMPARE(feedBytewise(bytewise, input), expected);
}

void TestBootLoaderSimulation::generation2Programming() {
    VirtualInstrument instrument(monitor());
    QByteArrayList commands;
    instrument.setCommandObserver([&commands](const QByteArray& c) { commands << c; });
    // Main pass from 0x4010, then the head block: blocks arrive without any answer.
    QByteArray input = QByteArray("YM\rEA\rB\rA\0\x40\x10\r", 13);
    input += "Q" + block(1) + "Q" + block(60);
    // The head pass writes block(1) at 0x4010 again. The flash only clears bits, so writing the
    // same bytes again leaves them unchanged.
    input += QByteArray("A\0\x40\0\r", 5) + "Q" + block(100) + "Q" + block(1);
    QCOMPARE(feedBytewise(instrument, input),
             "38400 Baud\r\n" + ready + ready + "#0 erased\r\nblank\r\n0x004010\r\n0x004000\r\n");

    const BootLoaderSimulation& loader = instrument.bootLoader();
    // From 0x4000: block(100) from the head pass, then block(1) and block(60) from the main pass.
    const QByteArray image = block(100) + block(1) + block(60);
    QCOMPARE(loader.flash().mid(0x4000, 48), image);
    // Two address runs give two write ranges. Each range ends one past its last byte: 0x4010 + 32
    // = 0x4030.
    QCOMPARE(loader.writes().size(), 2);
    QCOMPARE(loader.writes()[0].start, qint64(0x4010));
    QCOMPARE(loader.writes()[0].end, qint64(0x4030));
    QCOMPARE(loader.writes()[1].start, qint64(0x4000));
    QCOMPARE(loader.writes()[1].end, qint64(0x4020));
    QCOMPARE(loader.blocksReceived(), 4);
    // The last field of the "I" answer, 4030, is the highest end written. "Z" checks the 48 bytes
    // from 0x4000, so its value must equal crc(image).
    QCOMPARE(instrument.feed("I\rZ\r"),
             "I,210,4000,7FFFF,0,4030\r\nZ 0x" +
                 QByteArray::number(crc(image), 16).toUpper().rightJustified(4, '0') + "\r\n");
    QCOMPARE(instrument.feed("B\r"), QByteArray("not blank\r\n"));
    // Blocks are flash contents, not commands.
    QCOMPARE(commands, (QByteArrayList{"Y", "M", "", "EA", "B", "A004010", "A004000", "I", "Z", "B"}));
}

void TestBootLoaderSimulation::flashOnlyClearsBits() {
    VirtualInstrument instrument(monitor());
    // 0x0F written at 0x4010 and then 0xF3 over it leave 0x0F & 0xF3 = 0x03.
    instrument.feed(QByteArray("XA\0\x40\x10\r", 6) + "Q" + QByteArray(16, '\x0F'));
    instrument.feed(QByteArray("A\0\x40\x10\r", 5) + "Q" + QByteArray(16, '\xF3'));
    QCOMPARE(instrument.bootLoader().flash().mid(0x4010, 16), QByteArray(16, '\x03'));
    // Erasing sets the flash back to 0xFF and empties the list of writes.
    instrument.feed("EA\r");
    QCOMPARE(instrument.bootLoader().flash().mid(0x4010, 16), QByteArray(16, '\xFF'));
    QVERIFY(instrument.bootLoader().writes().isEmpty());
}

void TestBootLoaderSimulation::rawBytesMayBeFlowControl() {
    VirtualInstrument instrument(monitor());
    QByteArray flowControl;
    instrument.setFlowControlObserver([&flowControl](char c) { flowControl += c; });
    const QByteArray data("\x11\x13\x11\x13\r\n\r\nMMMMQQQQ", 16);
    // The 0x13 between commands goes to the flow-control observer, but 0x11 and 0x13 inside the
    // address give 0x011113. The 16 bytes after "Q" are stored raw even where they look like flow
    // control, line ends or commands. The trailing 0x11 is flow control again.
    QCOMPARE(instrument.feed(QByteArray("X\x13", 2) + QByteArray("A\x01\x11\x13\r", 5) + "Q" + data + "\x11"),
             QByteArray("Normal speed\r\n0x011113\r\n"));
    QCOMPARE(instrument.bootLoader().flash().mid(0x11113, 16), data);
    QCOMPARE(flowControl, QByteArray("\x13\x11"));
}

void TestBootLoaderSimulation::generation1Records() {
    VirtualInstrument instrument(monitor("1.50"));
    QByteArray input = "P\rLP3X443333536760788299V8\rP";
    // Two consecutive records, 0x4010 and 0x4020, followed later by a record at 0x4000.
    input += s2(0x4010, block(7)) + "\r" + s2(0x4020, block(9)) + "\r";
    input += "S9030000FC\rSS9\r";
    input += s2(0x4000, block(5)) + "\r";
    QCOMPARE(instrument.feed(input),
             "P ready\r\n" + prompt + "Erase Code: 0\r\nP ready\r\nS9 end of records\r\n" + prompt);
    QCOMPARE(instrument.bootLoader().flash().mid(0x4000, 48), block(5) + block(7) + block(9));
    // Three records, two write ranges.
    QCOMPARE(instrument.bootLoader().writes().size(), 2);
    // A record that does not add up is answered, which ends the host's streaming.
    QByteArray damaged = s2(0x4030, block(1));
    // Changes the last hex digit of the checksum so the record no longer adds up.
    damaged[damaged.size() - 1] = damaged.endsWith('0') ? '1' : '0';
    QCOMPARE(instrument.feed(damaged + "\r"), QByteArray("#3 record error\r\n"));
}

void TestBootLoaderSimulation::faults_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Three blocks at 0x4010, enough for a complaint set to come after two.
    const QByteArray blocks =
        QByteArray("XA\0\x40\x10\r", 6) + "Q" + block(1) + "Q" + block(2) + "Q" + block(3);
    // With no boot loader, nothing is answered at all.
    QTest::newRow("no boot loader") << QByteArray("2.10") << "absent" << QByteArray("M\rQGV F\r")
                                    << QByteArray();
    QTest::newRow("blank check fails") << QByteArray("2.10") << "blank" << QByteArray("XEA\rB\r")
                                       << QByteArray("Normal speed\r\n#0 erased\r\nnot blank\r\n");
    // Generation 1 reports the failed blank check as erase code 3.
    QTest::newRow("erase record fails")
        << QByteArray("1.50") << "blank" << QByteArray("LP3X443333536760788299V8\r")
        << QByteArray("Erase Code: 3\r\n");
    QTest::newRow("complaint after the second block")
        << QByteArray("2.10") << "complain" << blocks
        << QByteArray("Normal speed\r\n0x004010\r\n#2 overrun\r\n");
    QTest::newRow("complaint after the second record")
        << QByteArray("1.50") << "complain" << s2(0x4010, block(1)) + "\r" + s2(0x4020, block(2)) + "\r"
        << QByteArray("#2 overrun\r\n");
    QTest::newRow("wrong checksum") << QByteArray("2.10") << "checksum" << QByteArray("XZ\r")
                                    << QByteArray("Normal speed\r\nZ 0xFEFE\r\n");
}

void TestBootLoaderSimulation::faults() {
    QFETCH(QByteArray, version);
    QFETCH(QString, fault);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // The fault name in each row switches on one injected fault, and every other fault stays off.
    VirtualInstrument::Settings settings = monitor(version);
    settings.bootLoader.absent = fault == QLatin1String("absent");
    settings.bootLoader.blankCheckFails = fault == QLatin1String("blank");
    settings.bootLoader.wrongChecksum = fault == QLatin1String("checksum");
    if (fault == QLatin1String("complain")) settings.bootLoader.complainAfterBlocks = 2;
    VirtualInstrument instrument(settings);
    QCOMPARE(feedBytewise(instrument, input), expected);
}

// The default instrument starts in the application, which answers "M" and "XMon" with a syntax
// error. After "XX 4827" is accepted, "XMon" enters the monitor, which then prompts for "M".
void TestBootLoaderSimulation::applicationEntersMonitor() {
    VirtualInstrument instrument;
    QCOMPARE(instrument.feed("M\rXMon\r"), QByteArray("*1 syntax error\r\n*1 syntax error\r\n"));
    QCOMPARE(instrument.feed("GV F\r"), QByteArray("\r\n\rFBL 2.10 Kavell##\r\n"));
    QCOMPARE(instrument.feed("XX 4827\rXMon\rM"), "*0 ok\r\n" + prompt + prompt);
    QCOMPARE(instrument.mode(), VirtualInstrument::Mode::BootMonitor);
}

// The image is block(1), spaces up to offset 0x100, then version text ending in a zero byte.
// Padding brings it to a whole number of 16-byte blocks, which are sent from 0x4000 at high speed.
void TestBootLoaderSimulation::startRunsNewApplication() {
    VirtualInstrument instrument(monitor());
    QByteArray image = block(1);
    image += QByteArray(0x100 - 16, '\x20');
    image += QByteArray("HPV-2630 2.30\0", 14);
    // Example: 16 + 240 + 14 = 270 bytes, and 16 − 270 % 16 = 2 spaces make 272. A length that is
    // already a multiple of 16 would get a whole extra block.
    image.append(QByteArray(16 - image.size() % 16, '\x20'));
    QByteArray input = QByteArray("YA\0\x40\0\r", 6);
    for (qsizetype i = 0; i < image.size(); i += 16) input += "Q" + image.mid(i, 16);
    instrument.feed(input);
    QCOMPARE(instrument.lineSpeed(), 38400);
    // Starting the program leaves the monitor and returns the line to 19200 baud.
    QCOMPARE(instrument.feed("R"), QByteArray("#0 start\r\n"));
    QCOMPARE(instrument.mode(), VirtualInstrument::Mode::Application);
    QCOMPARE(instrument.lineSpeed(), 19200);
    // "GV 1" is answered with the version text the image carries at offset 0x100.
    QCOMPARE(instrument.feed("GV 1\r"), QByteArray("HPV-2630 2.30\r\n"));
    QCOMPARE(instrument.generation(), 2);
}

void TestBootLoaderSimulation::startWithoutApplication_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("expected");
    // Each generation has its own answer to "R" with no application in flash, and the instrument
    // stays in the monitor.
    QTest::newRow("generation 2") << QByteArray("2.10") << QByteArray("#1 no application\r\n");
    QTest::newRow("generation 1") << QByteArray("1.50") << QByteArray("not programmed\r\n");
}

void TestBootLoaderSimulation::startWithoutApplication() {
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, expected);
    VirtualInstrument instrument(monitor(version));
    QCOMPARE(instrument.feed("R"), expected);
    QCOMPARE(instrument.mode(), VirtualInstrument::Mode::BootMonitor);
}

QTEST_GUILESS_MAIN(TestBootLoaderSimulation)
#include "tst_bootloadersimulation.moc"
