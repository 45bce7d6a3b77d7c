/*
 * Drives VirtualInstrument by feeding it command bytes and comparing its replies, usually once in
 * a single call and once one byte per call, so any state kept between calls is exercised. Settings
 * choose the mode (application or boot monitor), the reported texts, fault injection and the
 * database. Generation 1 serves that database as GM records; generation 2 serves it as an S-record
 * image that GD 1 downloads and GD 0 identifies. readImage and imageId read that download the way
 * a host does. The last two tests start the devsim program and talk to it through its
 * pseudo-terminal.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "DatabaseGenerator.h"
#include "DatabaseImageWriter.h"
#include "RecordsFile.h"
#include "VirtualInstrument.h"

namespace {

// Replies end in CR LF, and errors and acknowledgements start with '*' and a number.
const QByteArray syntaxError = "*1 syntax error\r\n";
const QByteArray violation = "*7 protocol violation\r\n";
const QByteArray ok = "*0 ok\r\n";
const QByteArray prompt = "** Monitor\r\n";
// The serial, company and manufacturer that a default Settings reports; the tests that compare
// against them use default instruments.
const QByteArray serialReply = "GS \"352100101\"\r\n";
const QByteArray companyReply = "GC \"Kavell GmbH\"\r\n";
const QByteArray manufacturerReply = "GH \"Kavell GmbH\"\r\n";

// One call per byte, so commands, terminators and flow-control bytes split across calls must give
// the same replies as a single feed.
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

// UTC, so the times match whatever the local zone is; seconds default to 0.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Two series: the first with texts (a comma, a degree sign), a full measurement and a 15 m one; the second
// without texts and with a bare measurement.
MeasurementDatabase smallDatabase() {
    MeasurementDatabase::Series first;
    first.time = at(2009, 3, 2, 7, 0);
    first.number = 1;
    first.texts[0] = "Dortmund";
    first.texts[1] = "Lindenstr. 18, Nord";
    first.texts[2] = "Kurve 90\xB0";
    first.texts[9] = "EN 1436";
    MeasurementDatabase::Measurement full;
    full.time = at(2009, 3, 2, 7, 1);
    full.rl = 245;
    full.qd = 1.37;
    full.latitude = "51.5";
    full.longitude = "7.25";
    full.temperature = -3;
    full.humidity = 71;
    // average shows up as the 10 in the first GM record, and the deleted form of that record
    // prints 0 in its place.
    full.average = 10;
    full.color = 2;
    full.aux[0] = "a1";
    full.aux[5] = "x, y";
    MeasurementDatabase::Measurement fifteen;
    fifteen.time = at(2009, 3, 2, 7, 2, 30);
    fifteen.rl = 180;
    // Both 15 m flags are set, and generation1Records expects this RL in the RL15m field near the
    // end and 0 in the RL field.
    fifteen.has15m = true;
    fifteen.is15m = true;
    first.measurements = {full, fifteen};

    MeasurementDatabase::Series second;
    second.time = at(2009, 3, 3, 8, 0);
    second.number = 2;
    MeasurementDatabase::Measurement bare;
    bare.time = at(2009, 3, 3, 8, 0, 45);
    bare.rl = 300;
    second.measurements = {bare};

    MeasurementDatabase database;
    database.series = {first, second};
    return database;
}

VirtualInstrument::Settings generationSettings(int generation, MeasurementDatabase database) {
    VirtualInstrument::Settings settings;
    // A preset sets the reported versions, and the version decides the generation, so each
    // generation here comes from its own preset.
    VirtualInstrument::applyModelPreset(generation == 2 ? u"2600" : u"2100", settings);
    settings.database = std::move(database);
    return settings;
}

// Reads a "GD 1" reply the way a host does: S-records up to the first other line, every checksum checked,
// data bytes placed at their addresses. Returns the line that ended the records.
QByteArray readImage(const QByteArray& reply, QByteArray& image, QString& error) {
    // image is rebuilt from nothing on every call.
    image.clear();
    // Splitting on LF leaves the CR on each line and an empty piece after the last LF. A reply
    // that holds only records therefore fails the CR check instead of reaching the end.
    QByteArrayList lines = reply.split('\n');
    for (const QByteArray& raw : lines) {
        if (!raw.endsWith('\r')) {
            error = QStringLiteral("line without CR LF: %1").arg(QString::fromLatin1(raw));
            return {};
        }
        const QByteArray line = raw.chopped(1);
        // The first line that does not start with 'S', such as the final '*0 ok', ends the records
        // and is returned without its CR.
        if (!line.startsWith('S')) return line;
        const QByteArray bytes = QByteArray::fromHex(line.mid(2));
        quint8 sum = 0;
        for (char b : bytes) sum += quint8(b);
        // A record passes only if its bytes sum to 0xFF modulo 256 and its count equals the number
        // of bytes after it.
        if (sum != 0xFF || quint8(bytes.at(0)) != bytes.size() - 1) {
            error = QStringLiteral("bad record %1").arg(QString::fromLatin1(line));
            return {};
        }
        // Only S2 records carry image data; the header, the end record and any other type are
        // checked and then skipped.
        if (line.at(1) != '2') continue;
        // A 24-bit big-endian address from the three bytes after the count.
        const int address = (quint8(bytes[1]) << 16) | (quint8(bytes[2]) << 8) | quint8(bytes[3]);
        const QByteArray data = bytes.mid(4, bytes.size() - 5);
        // Grows the image with zero bytes so records can land in any order; gaps that no record
        // writes stay zero.
        if (image.size() < address + data.size()) image.resize(address + data.size(), '\0');
        image.replace(address, data.size(), data);
    }
    error = QStringLiteral("no line after the records");
    return {};
}

// GD 0 is answered with 'GD0 ' and a number. Any other form gives -1, which no image size equals.
qint64 imageId(VirtualInstrument& instrument) {
    const QByteArray reply = instrument.feed("GD 0\r");
    if (!reply.startsWith("GD0 ") || !reply.endsWith("\r\n")) return -1;
    return reply.mid(4).chopped(2).toLongLong();
}

}  // namespace

// Needed so MeasurementDatabase can be a QTest data column.
Q_DECLARE_METATYPE(MeasurementDatabase)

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
    void lineFaults_data();
    void lineFaults();
    void observerSeesCommandsAsReceived_data();
    void observerSeesCommandsAsReceived();
    void generations_data();
    void generations();
    void generation1Records_data();
    void generation1Records();
    void commandsOfTheOtherGeneration_data();
    void commandsOfTheOtherGeneration();
    void imageIdIsTheSizeOfTheDownload_data();
    void imageIdIsTheSizeOfTheDownload();
    void deleteSeries_data();
    void deleteSeries();
    void deletionFaults_data();
    void deletionFaults();
    void simulatorAnswersOverPseudoTerminal();
    void databaseOverPseudoTerminal();
};

// Each row is fed to a default instrument in application mode. CR, LF or CR LF ends a command,
// while LF CR ends two commands, the second of them empty.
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
    // A bare 'M' is kept as the start of a command here, unlike in the boot monitor, which answers
    // it at once.
    QTest::newRow("monitor probe is buffered") << QByteArray("M") << QByteArray();
    QTest::newRow("terminated probe is unknown") << QByteArray("M\r") << syntaxError;

    QTest::newRow("unknown mnemonic") << QByteArray("ZZ\r") << syntaxError;
    // Mnemonics must match exactly: other case, a leading blank or an extra argument gives a
    // syntax error, and GV accepts only '1'.
    QTest::newRow("lower case") << QByteArray("gs\r") << syntaxError;
    QTest::newRow("leading blank") << QByteArray(" GS\r") << syntaxError;
    QTest::newRow("getter with argument") << QByteArray("GS 1\r") << syntaxError;
    QTest::newRow("version with other argument") << QByteArray("GV 2\r") << syntaxError;
    QTest::newRow("version with trailing blank") << QByteArray("GV \r") << syntaxError;

    // XX with the right code unlocks the SC and SH setters. A wrong code is a syntax error and
    // leaves them locked.
    QTest::newRow("unlock") << QByteArray("XX 4827\r") << ok;
    QTest::newRow("wrong unlock code") << QByteArray("XX 4828\r") << syntaxError;
    QTest::newRow("company setter locked") << QByteArray("SC Acme\rGC\r") << syntaxError + companyReply;
    QTest::newRow("manufacturer setter locked")
        << QByteArray("SH Acme\rGH\r") << syntaxError + manufacturerReply;
    QTest::newRow("failed unlock keeps setters locked")
        << QByteArray("XX 1234\rSC Acme\rGC\r") << syntaxError + syntaxError + companyReply;
    QTest::newRow("unlocked company setter")
        << QByteArray("XX 4827\rSC Acme AG\rGC\r") << ok + ok + QByteArray("GC \"Acme AG\"\r\n");
    // Setter text is stored as raw bytes and comes back quoted in the getter reply.
    QTest::newRow("unlocked manufacturer setter keeps Latin-1 bytes")
        << QByteArray("XX 4827\rSH M\xDFller\rGH\r") << ok + ok + QByteArray("GH \"M\xDFller\"\r\n");
    QTest::newRow("unlock lasts for the session")
        << QByteArray("XX 4827\rGS\rSC A\rSH B\rGC\rGH\r")
        << ok + serialReply + ok + ok + QByteArray("GC \"A\"\r\nGH \"B\"\r\n");
    QTest::newRow("setter without text") << QByteArray("XX 4827\rSC\r") << ok + syntaxError;

    // XOFF and XON inside a command are removed before it is parsed.
    QTest::newRow("flow-control bytes are no part of a command") << QByteArray("G\x13S\x11\r") << serialReply;
    // A command one byte longer than maxCommandLength is answered as a protocol violation, and
    // parsing starts over at the next terminator.
    QTest::newRow("overlong command is garbled, next one is fine")
        << QByteArray(VirtualInstrument::maxCommandLength + 1, 'A') + "\rGS\r" << violation + serialReply;
}

void TestVirtualInstrument::applicationReplies() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // A separate instrument for each feed, since the unlock and buffered input carry over between
    // calls.
    VirtualInstrument whole;
    QCOMPARE(whole.feed(input), expected);

    VirtualInstrument bytewise;
    QCOMPARE(feedBytewise(bytewise, input), expected);
}

void TestVirtualInstrument::configuredTextsAreReported() {
    VirtualInstrument::Settings settings;
    // Serial and version texts are Latin-1 bytes and come back unchanged. Getters quote their
    // text, while GV replies without quotes.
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
    // applyModelPreset returns whether it knows the model, and leaves the settings as they were
    // when it does not, so 'before' is still reported.
    QCOMPARE(VirtualInstrument::applyModelPreset(model, settings), known);

    VirtualInstrument instrument(settings);
    QCOMPARE(instrument.feed("GV 1\rGV\r"), shortVersion + "\r\n" + longVersion + "\r\n");
}

// In the boot monitor each 'M' and each terminator gets the prompt at once, and CR LF counts once.
// Any other byte is ignored but breaks a CR LF pair, so CR, x, LF gives two prompts.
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
    QTest::newRow("flow-control bytes are ignored") << QByteArray("\x13M\x11") << prompt;
}

void TestVirtualInstrument::bootMonitorReplies() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    VirtualInstrument whole(bootMonitorSettings());
    QCOMPARE(whole.feed(input), expected);

    VirtualInstrument bytewise(bootMonitorSettings());
    QCOMPARE(feedBytewise(bytewise, input), expected);
}

// garbleCount answers that many commands from the first one on, empty ones included, with a
// protocol violation and does not carry them out. silent suppresses every reply. stopAfterLines
// ends replies after that many lines, counting garbled lines and monitor probes.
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
    // The garbled XX does not unlock, so the setter that follows is refused.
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

// garbleFrom counts commands from 0, so 1 garbles the second command. noiseAtLine counts replies
// from 1, so 2 alters a byte in the second reply. xoffAfterLines sends an XOFF byte after that
// many replies, and after it the instrument answers nothing more.
void TestVirtualInstrument::lineFaults_data() {
    QTest::addColumn<int>("garbleFrom");
    QTest::addColumn<int>("garble");
    QTest::addColumn<int>("xoffAfter");  // negative: never
    QTest::addColumn<int>("noiseAt");    // negative: never
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("garble the second command only")
        << 1 << 1 << -1 << -1 << QByteArray("GS\rGS\rGS\r") << serialReply + violation + serialReply;
    QTest::newRow("XOFF once after one line, then nothing")
        << 0 << 0 << 1 << -1 << QByteArray("GS\rGC\rGS\r") << serialReply + QByteArray("\x13");
    QTest::newRow("noise in the second line")
        << 0 << 0 << -1 << 2 << QByteArray("GS\rGC\rGS\r")
        << serialReply + QByteArray("GC \"Kave0l GmbH\"\r\n") + serialReply;
}

void TestVirtualInstrument::lineFaults() {
    QFETCH(int, garbleFrom);
    QFETCH(int, garble);
    QFETCH(int, xoffAfter);
    QFETCH(int, noiseAt);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    VirtualInstrument::Settings settings;
    settings.garbleFrom = garbleFrom;
    settings.garbleCount = garble;
    if (xoffAfter >= 0) settings.xoffAfterLines = xoffAfter;
    if (noiseAt >= 0) settings.noiseAtLine = noiseAt;
    VirtualInstrument instrument(settings);
    QCOMPARE(feedBytewise(instrument, input), expected);
}

// The observer gets each terminated command without its terminator, including empty, garbled and
// Latin-1 ones; a trailing unterminated 'M' is not reported in application mode. In the boot
// monitor it gets each probe as 'M' and each terminator as an empty command, while other bytes are
// not reported.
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

// generationOf reads the number after the first blank of the short version. 2 or more gives
// generation 2; anything else, including a missing blank or number, gives generation 1. '10.1'
// shows the comparison is numeric.
void TestVirtualInstrument::generations_data() {
    QTest::addColumn<QByteArray>("shortVersion");
    QTest::addColumn<int>("generation");

    QTest::newRow("2100 preset") << QByteArray("HRV-F1 1.12") << 1;
    QTest::newRow("2600 preset") << QByteArray("HRV-2600 2.03") << 2;
    QTest::newRow("2630 preset") << QByteArray("HPV-2630 2.19") << 2;
    QTest::newRow("just below 2") << QByteArray("X 1.99") << 1;
    QTest::newRow("exactly 2") << QByteArray("X 2.0") << 2;
    QTest::newRow("two-digit major") << QByteArray("X 10.1") << 2;
    QTest::newRow("text after the number") << QByteArray("X 2.03 beta") << 2;
    QTest::newRow("only the first blank counts") << QByteArray("X Y 2.5") << 1;
    QTest::newRow("no blank") << QByteArray("HRV2.5") << 1;
    QTest::newRow("no number") << QByteArray("X abc") << 1;
}

void TestVirtualInstrument::generations() {
    QFETCH(QByteArray, shortVersion);
    QFETCH(int, generation);

    QCOMPARE(VirtualInstrument::generationOf(shortVersion), generation);
    VirtualInstrument::Settings settings;
    settings.shortVersion = shortVersion;
    // The instance reports the same generation as the static helper does for its configured
    // version.
    QCOMPARE(VirtualInstrument(settings).generation(), generation);
}

void TestVirtualInstrument::generation1Records_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The shared tail of the first record, where %1 is the average: 10 before deletion and 0
    // after. Coordinates get a degree byte appended, texts are quoted with their commas kept, and
    // empty texts are empty quotes.
    const QByteArray record0Tail =
        ",1.37,245,%1,\"Dortmund\",\"Lindenstr. 18, Nord\",\"Kurve 90\xB0\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"EN 1436\",\"7.25\xB0\",\"51.5\xB0\",-3,71,0,\"a1\",\"\",\"\",\"\",\"\",\"x, y\"\r\n";
    const QByteArray record0 = "GM 3348,25260" + QByteArray(record0Tail).replace("%1", "10");
    // A marked record keeps its fields but prints 0 for date and counter.
    const QByteArray record0Deleted = "GM 0,0" + QByteArray(record0Tail).replace("%1", "0");
    // Here QD prints 0, RL prints 0 because the value moved to the RL15m field near the end, and
    // the unset temperature and humidity are empty.
    const QByteArray record1 =
        "GM 3348,25350,0,0,1,\"Dortmund\",\"Lindenstr. 18, Nord\",\"Kurve "
        "90\xB0\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"EN 1436\",\"\",\"\",,,180,\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    const QByteArray record2 =
        "GM 3349,28845,0,300,1,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",,,0,"
        "\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    const QByteArray outOfRange = "*4 out of range\r\n";

    // DS replies with the record count and a size. These rows give 160 per record: 480 for three
    // and 320 for two.
    QTest::newRow("count and size") << QByteArray("DS\r") << QByteArray("DS 3,480\r\n");
    QTest::newRow("record with every field") << QByteArray("GM 0\r") << record0;
    QTest::newRow("15 m record carries RL in RL15m") << QByteArray("GM 1\r") << record1;
    QTest::newRow("record of a series without texts") << QByteArray("GM 2\r") << record2;
    QTest::newRow("past the last record") << QByteArray("GM 3\r") << outOfRange;
    QTest::newRow("negative record") << QByteArray("GM -1\r") << outOfRange;
    QTest::newRow("record number not a number") << QByteArray("GM x\r") << syntaxError;
    QTest::newRow("record number missing") << QByteArray("GM\r") << syntaxError;
    QTest::newRow("DS with argument") << QByteArray("DS 1\r") << syntaxError;
    // CM marks a record but keeps its place and numbering; only PM removes marked records.
    QTest::newRow("deleted record has no date and no counter")
        << QByteArray("CM 0\rGM 0\r") << ok + record0Deleted;
    QTest::newRow("marked records count until PM")
        << QByteArray("CM 0\rCM 0\rDS\r") << ok + ok + "DS 3,480\r\n";
    QTest::newRow("delete past the last record") << QByteArray("CM 3\r") << outOfRange;
    // After PM the old record 1 answers GM 0 and only two records remain, so GM 2 is out of range.
    QTest::newRow("PM removes marked records, the rest renumber")
        << QByteArray("CM 0\rPM\rDS\rGM 0\rGM 2\r") << ok + ok + "DS 2,320\r\n" + record1 + outOfRange;
    QTest::newRow("PM with nothing marked") << QByteArray("PM\rDS\r") << ok + "DS 3,480\r\n";
    QTest::newRow("flow-control bytes inside a command") << QByteArray("G\x13M 2\x11\r") << record2;
}

void TestVirtualInstrument::generation1Records() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    VirtualInstrument instrument(generationSettings(1, smallDatabase()));
    QCOMPARE(feedBytewise(instrument, input), expected);
}

void TestVirtualInstrument::commandsOfTheOtherGeneration_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<QByteArray>("command");

    // Each generation refuses the other generation's commands with a syntax error, and GD itself
    // needs the argument 0 or 1.
    QTest::newRow("GD 0 on generation 1") << 1 << QByteArray("GD 0");
    QTest::newRow("CD on generation 1") << 1 << QByteArray("CD 2009-03-02 07:00:00");
    for (const char* command : {"DS", "GM 0", "CM 0", "PM"})
        QTest::newRow(QByteArray(command) + " on generation 2") << 2 << QByteArray(command);
    QTest::newRow("GD without argument") << 2 << QByteArray("GD");
    QTest::newRow("GD 2") << 2 << QByteArray("GD 2");
}

void TestVirtualInstrument::commandsOfTheOtherGeneration() {
    QFETCH(int, generation);
    QFETCH(QByteArray, command);

    VirtualInstrument instrument(generationSettings(generation, smallDatabase()));
    QCOMPARE(instrument.feed(command + '\r'), syntaxError);
    // A refused command leaves the database as configured.
    QCOMPARE(instrument.database(), smallDatabase());
}

void TestVirtualInstrument::imageIdIsTheSizeOfTheDownload_data() {
    QTest::addColumn<MeasurementDatabase>("database");
    QTest::addColumn<bool>("formatError");

    QTest::newRow("empty") << MeasurementDatabase{} << false;
    QTest::newRow("small") << smallDatabase() << false;
    QTest::newRow("small, damaged") << smallDatabase() << true;
    // 700 generated records make a download that spans many S-record lines.
    QTest::newRow("generated, many lines") << DatabaseGenerator::generate(700) << false;
}

void TestVirtualInstrument::imageIdIsTheSizeOfTheDownload() {
    QFETCH(MeasurementDatabase, database);
    QFETCH(bool, formatError);

    VirtualInstrument::Settings settings = generationSettings(2, database);
    // imageFormatError changes the image content, and the id must still match what is sent.
    settings.imageFormatError = formatError;
    VirtualInstrument instrument(settings);

    const qint64 id = imageId(instrument);
    QByteArray image;
    QString error;
    const QByteArray last = readImage(instrument.feed("GD 1\r"), image, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(last, QByteArray("*0 ok"));
    QCOMPARE(image.size(), id);
    // The download must be exactly what DatabaseImageWriter builds with the same format-error
    // flag.
    QCOMPARE(image, DatabaseImageWriter::image(database, {formatError}));
    // Downloading does not change the id.
    QCOMPARE(imageId(instrument), id);
}

// CD takes a time written as in '2009-03-02 07:00:00' and deletes every series with exactly that
// time. A time that matches nothing, a time in another form, or no time deletes nothing.
// recordsDeleted counts measurements: 2 in the first series and 1 in the second.
void TestVirtualInstrument::deleteSeries_data() {
    QTest::addColumn<MeasurementDatabase>("database");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QList<QDateTime>>("remaining");
    QTest::addColumn<int>("recordsDeleted");

    const QDateTime first = at(2009, 3, 2, 7, 0);
    const QDateTime second = at(2009, 3, 3, 8, 0);
    QTest::newRow("first series") << smallDatabase() << QByteArray("CD 2009-03-02 07:00:00")
                                  << QList<QDateTime>{second} << 2;
    QTest::newRow("last series") << smallDatabase() << QByteArray("CD 2009-03-03 08:00:00")
                                 << QList<QDateTime>{first} << 1;
    QTest::newRow("unknown time") << smallDatabase() << QByteArray("CD 2009-03-02 07:00:01")
                                  << QList<QDateTime>{first, second} << 0;
    QTest::newRow("time in another form")
        << smallDatabase() << QByteArray("CD 2009-03-02T07:00:00") << QList<QDateTime>{first, second} << 0;
    QTest::newRow("no time") << smallDatabase() << QByteArray("CD") << QList<QDateTime>{first, second} << 0;

    MeasurementDatabase twins = smallDatabase();
    // Giving the second series the first one's time makes both match, so all 3 records go.
    twins.series[1].time = first;
    QTest::newRow("every series of that time")
        << twins << QByteArray("CD 2009-03-02 07:00:00") << QList<QDateTime>{} << 3;
}

void TestVirtualInstrument::deleteSeries() {
    QFETCH(MeasurementDatabase, database);
    QFETCH(QByteArray, command);
    QFETCH(QList<QDateTime>, remaining);
    QFETCH(int, recordsDeleted);

    VirtualInstrument instrument(generationSettings(2, database));
    const qint64 before = imageId(instrument);
    // CD sends no reply, whether or not anything matched.
    QCOMPARE(instrument.feed(command + '\r'), QByteArray());

    QList<QDateTime> times;
    for (const MeasurementDatabase::Series& series : instrument.database().series) times << series.time;
    QCOMPARE(times, remaining);
    QCOMPARE(instrument.statistics().recordsDeleted, recordsDeleted);
    QCOMPARE(instrument.statistics().seriesDeleted, int(database.series.size() - remaining.size()));

    // The host notices the change only through a different id.
    const bool changed = remaining.size() != database.series.size();
    QCOMPARE(imageId(instrument) != before, changed);
    // The id equals the image size of the remaining database.
    QCOMPARE(imageId(instrument), qint64(DatabaseImageWriter::image(instrument.database()).size()));
}

// Hosts must tell a deletion that was carried out from one that was not: an instrument that takes "CD"
// and changes nothing, and one that falls silent at the first deleting command without acting on it.
void TestVirtualInstrument::deletionFaults_data() {
    QTest::addColumn<int>("generation");
    QTest::addColumn<bool>("ignoreCd");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("afterwards");  // the reply to "GS" after the command

    QTest::newRow("CD ignored") << 2 << true << QByteArray("CD 2009-03-03 08:00:00") << serialReply;
    QTest::newRow("silent from CD") << 2 << false << QByteArray("CD 2009-03-03 08:00:00") << QByteArray();
    QTest::newRow("silent from CM") << 1 << false << QByteArray("CM 2") << QByteArray();
    QTest::newRow("silent from PM") << 1 << false << QByteArray("PM") << QByteArray();
}

void TestVirtualInstrument::deletionFaults() {
    QFETCH(int, generation);
    QFETCH(bool, ignoreCd);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, afterwards);

    // The two faults are set opposite to each other, so each row exercises exactly one of them.
    VirtualInstrument::Settings settings = generationSettings(generation, smallDatabase());
    settings.ignoreSeriesDeletion = ignoreCd;
    settings.silentFromDeletion = !ignoreCd;
    VirtualInstrument instrument(settings);
    // A snapshot, so the test can show afterwards that the served image is unchanged.
    const QByteArray image = instrument.image();
    QCOMPARE(instrument.feed("GS\r"), serialReply);
    QCOMPARE(instrument.feed(command + '\r'), QByteArray());
    // With ignoreSeriesDeletion the instrument goes on answering; with silentFromDeletion even GS
    // gets no reply.
    QCOMPARE(instrument.feed("GS\r"), afterwards);
    QCOMPARE(instrument.statistics().recordsDeleted, 0);
    QCOMPARE(instrument.statistics().recordsPurged, 0);
    // All three records stay, so in both faults the deleting command had no effect.
    QCOMPARE(instrument.database().recordCount(), 3);
    QCOMPARE(instrument.image(), image);
}

namespace {

// Starts the program and returns the device it announces, or an empty text.
QString startSimulator(QProcess& devsim, const QStringList& arguments) {
    // DEVSIM_PATH is a macro. Stderr is forwarded so the program's messages appear in the test
    // output.
    devsim.setProgram(QStringLiteral(DEVSIM_PATH));
    devsim.setArguments(arguments);
    devsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    devsim.start();
    if (!devsim.waitForStarted()) return {};
    // Waits up to 10 s for the first full line, and gives up early if the process stops running.
    const QDeadlineTimer deadline(10000);
    while (!devsim.canReadLine() && !deadline.hasExpired() && devsim.state() == QProcess::Running)
        devsim.waitForReadyRead(100);
    const QByteArray line = devsim.readLine();
    // The first line must be 'port: ' followed by the device path; anything else counts as
    // failure.
    if (!line.startsWith("port: ") || !line.endsWith('\n')) return {};
    return QString::fromLocal8Bit(line.mid(6).chopped(1));
}

int openRaw(const QString& path) {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK lets
    // exchange poll instead of blocking in read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Writes the bytes, then reads until the reply ends with `end` or the generous deadline passes.
QByteArray exchange(int fd, const QByteArray& bytes, const QByteArray& end = "\r\n") {
    // A short write counts as failure and returns an empty reply.
    if (!bytes.isEmpty() && ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) return {};
    QByteArray reply;
    const QDeadlineTimer deadline(20000);
    // With an empty end the loop does not run at all, so the call only writes.
    while (!reply.endsWith(end) && !deadline.hasExpired()) {
        pollfd pfd{fd, POLLIN, 0};
        // Timeouts and poll errors simply loop again until the deadline.
        if (::poll(&pfd, 1, int(deadline.remainingTime())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) reply.append(buffer, n);
    }
    return reply;
}

bool stopSimulator(QProcess& devsim) {
    // terminate sends SIGTERM, and success needs a normal exit with code 0 within 10 s.
    devsim.terminate();
    return devsim.waitForFinished(10000) && devsim.exitStatus() == QProcess::NormalExit &&
           devsim.exitCode() == 0;
}

}  // namespace

// The whole program: options reach the engine as Latin-1, the pty carries bytes unchanged, the helper
// files appear and the process shuts down cleanly on SIGTERM.
void TestVirtualInstrument::simulatorAnswersOverPseudoTerminal() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("commands.log"));
    const QString linkPath = dir.filePath(QStringLiteral("ttyLumora"));

    QProcess devsim;
    // The non-ASCII serial is passed as an argument, and the reply must carry it as the single
    // Latin-1 byte.
    const QString port = startSimulator(
        devsim, {QStringLiteral("--serial"), QStringLiteral("12\u00DF"), QStringLiteral("--command-log"),
                 logPath, QStringLiteral("--link"), linkPath});
    QVERIFY(!port.isEmpty());
    // --link creates a symlink to the announced device, and shutdown must remove it.
    QCOMPARE(QFileInfo(linkPath).symLinkTarget(), port);

    const int fd = openRaw(linkPath);
    QVERIFY2(fd >= 0, qPrintable(qt_error_string(errno)));
    const QByteArray reply = exchange(fd, "GS\r");
    ::close(fd);
    QCOMPARE(reply, QByteArray("GS \"12\xDF\"\r\n"));

    QVERIFY(stopSimulator(devsim));
    QVERIFY(!QFileInfo(linkPath).isSymLink());

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The command log holds each received command on its own line.
    QCOMPARE(log.readAll(), QByteArray("GS\n"));
}

// A generation-2 instrument from a records file on a paced line: the download is paused by XOFF right after
// the command and arrives whole after XON, a series goes, and the state file tells what happened.
void TestVirtualInstrument::databaseOverPseudoTerminal() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recordsPath = dir.filePath(QStringLiteral("records.json"));
    const QString statePath = dir.filePath(QStringLiteral("state.json"));
    // 25 generated records; the state file later shows that the second series held 10 of them.
    const MeasurementDatabase database = DatabaseGenerator::generate(25);
    QString error;
    QVERIFY2(RecordsFile::write(recordsPath, database, error), qPrintable(error));

    QProcess devsim;
    const QString port = startSimulator(
        devsim, {QStringLiteral("--model"), QStringLiteral("2600"), QStringLiteral("--records"), recordsPath,
                 QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("--state"), statePath});
    QVERIFY(!port.isEmpty());
    const int fd = openRaw(port);
    QVERIFY2(fd >= 0, qPrintable(qt_error_string(errno)));

    const QByteArray idReply = exchange(fd, "GD 0\r");
    QVERIFY2(idReply.startsWith("GD0 "), idReply.constData());
    const qint64 id = idReply.mid(4).trimmed().toLongLong();

    // XOFF goes right after GD 1 in the same write, so on the paced line the instrument pauses
    // before the image is out. The empty end makes exchange only write.
    QVERIFY(exchange(fd, "GD 1\r\x13", {}).isEmpty());
    QByteArray image;
    // XON resumes the download, which is read up to the final '*0 ok'.
    QCOMPARE(readImage(exchange(fd, "\x11", "*0 ok\r\n"), image, error), QByteArray("*0 ok"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(image.size(), id);
    QCOMPARE(image, DatabaseImageWriter::image(database));

    // formatTime gives the time in the form CD accepts.
    const QByteArray seriesTime = MeasurementDatabase::formatTime(database.series.at(1).time).toLatin1();
    // CD has no reply, so it is written without waiting. The length counts 'CD ', the time and the
    // CR.
    QVERIFY(::write(fd, "CD " + seriesTime + "\r", size_t(seriesTime.size() + 4)) > 0);
    const QByteArray newIdReply = exchange(fd, "GD 0\r");
    ::close(fd);
    // A changed id is how the host sees that the deletion took effect.
    QVERIFY2(newIdReply.startsWith("GD0 ") && newIdReply.mid(4).trimmed().toLongLong() != id,
             newIdReply.constData());
    QVERIFY(stopSimulator(devsim));

    QFile stateFile(statePath);
    QVERIFY(stateFile.open(QIODevice::ReadOnly));
    const QJsonObject state = QJsonDocument::fromJson(stateFile.readAll()).object();
    // The state file lists the commands in order of arrival, without terminators or flow-control
    // bytes, along with the deletion counts: 10 records of the second series deleted and 15 left.
    QCOMPARE(state.value(QStringLiteral("commands")).toArray(),
             QJsonArray({"GD 0", "GD 1", QString::fromLatin1("CD " + seriesTime), "GD 0"}));
    QCOMPARE(state.value(QStringLiteral("generation")).toInt(), 2);
    QCOMPARE(state.value(QStringLiteral("recordsDeleted")).toInt(), 10);
    QCOMPARE(state.value(QStringLiteral("seriesDeleted")).toInt(), 1);
    QCOMPARE(state.value(QStringLiteral("recordsRemaining")).toInt(), 15);
}

QTEST_GUILESS_MAIN(TestVirtualInstrument)
#include "tst_virtualinstrument.moc"
