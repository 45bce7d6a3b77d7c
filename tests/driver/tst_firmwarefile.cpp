// Firmware files: the two kinds, their checks, identification and family, conversion, S-record lines, and
// the file dialog seam. Files are built in the test from byte fixtures.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "CFlashBootLoader.h"
#include "FakeSerialPort.h"
#include "FirmwareFile.h"
#include "FirmwareFileDialog.h"
#include "FirmwareFixture.h"
#include "FirmwareImage.h"
#include "Language.h"
#include "SRecordLoader.h"

namespace {

using Fixture = FirmwareFixture;
using Image = QMap<qint64, QByteArray>;

// Collects the outputs of GetFileInformation; the defaults are values the loader writes only when
// it gets that far, so a test can see which outputs were left alone.
struct FileInfo {
    bool valid = false;
    qint32 type = -1;
    qint32 size = -1;
    QDateTime date;
    // Stays "untouched" for a missing file, as missingFile checks.
    QString application = QStringLiteral("untouched");
    float version = -1;
};

// The binary file as its layout table describes it, field by field.
QByteArray binaryByHand(const QByteArray& flash, qint64 highest, const QByteArray& identification,
                        quint32 crc) {
    // A 64-byte header of little-endian words followed by the data from 0x4000 on.
    QByteArray file(64, '\0');
    auto put = [&file](int offset, quint32 value) { qToLittleEndian(value, file.data() + offset); };
    // The word at offset 0 is checked as a magic value: fileKinds changes its first byte and the
    // file is refused.
    put(0, 0x12345678);
    put(4, 0x100);
    put(8, 65);
    // Start address of the data, which dataOutsideTheApplicationArea sets to 0x3000 to move them
    // below the area.
    put(12, 0x4000);
    // Length field: highest - 0x4000, so data up to 0x417F give 0x17F.
    put(16, quint32(highest - 0x4000));
    // CRC field at offset 20; binaryLoading flips one bit of it and the file no longer loads.
    put(20, crc);
    file.replace(32, 16, "Tessaly Firmware");
    // At most 15 identification bytes fit in the header.
    file.replace(48, qMin<qsizetype>(identification.size(), 15), identification.left(15));
    // Bytes beyond the flash are erased ones.
    QByteArray data = flash.mid(0x4000, highest + 3 - 0x4000);
    data.append(QByteArray(highest + 3 - 0x4000 - data.size(), '\xFF'));
    return file + data;
}

// Builds the binary the converter is expected to write for an image, so conversion output can be
// compared byte for byte.
QByteArray binaryOf(const Image& image) {
    const QByteArray flash = Fixture::flat(image);
    // Trailing 0xFF bytes count as erased, so an image ending in 0xFF gets a shorter length field.
    qint64 highest = flash.size() - 1;
    while (highest > 0 && flash[highest] == '\xFF') --highest;
    QByteArray identification = flash.mid(0x4100, 17);
    // With no zero byte all 17 bytes are kept; binaryByHand then stores only the first 15.
    identification.truncate(identification.indexOf('\0') < 0 ? 17 : identification.indexOf('\0'));
    // The CRC covers 0x4000 up to but not including the highest byte that is not erased.
    return binaryByHand(flash, highest, identification, Fixture::crc(flash.mid(0x4000, highest - 0x4000)));
}

// A FirmwareFileDialog for the tests that records the four arguments it is called with and answers
// by its Behaviour: a fixed path, an empty choice, or no path with an error text.
class RecordingDialog final : public FirmwareFileDialog {
public:
    enum class Behaviour { Choose, Cancel, Fail };
    explicit RecordingDialog(Behaviour behaviour) : mBehaviour(behaviour) {}

    FirmwareFileChoice chooseFile(const QString& title, const QString& startFolder, const QString& filter,
                                  const QString& defaultPattern) override {
        // Kept so fileDialog can check the title, folder, filter and default pattern the loader
        // passes.
        seen = {title, startFolder, filter, defaultPattern};
        if (mBehaviour == Behaviour::Fail)
            return {std::nullopt, QStringLiteral("the dialog could not be shown")};
        // An empty choice means the dialog was cancelled, which raises no error.
        if (mBehaviour == Behaviour::Cancel) return {};
        return {QStringLiteral("/data/fw/HRV-F1_1.12.a20"), {}};
    }
    QStringList seen;

private:
    Behaviour mBehaviour;
};

}  // namespace

// Slots run against a CFlashBootLoader built afresh before each test over a fake serial port and a
// virtual clock; files are written into one temporary folder.
class TestFirmwareFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void fileKinds_data();
    void fileKinds();
    void missingFile();
    void sRecordLoading_data();
    void sRecordLoading();
    void lineEndAcrossReadChunks();
    void binaryLoading_data();
    void binaryLoading();
    void dataOutsideTheApplicationArea_data();
    void dataOutsideTheApplicationArea();
    void fitsInstrument_data();
    void fitsInstrument();
    void convertAndReadBack_data();
    void convertAndReadBack();
    void convertRefusesOtherFiles_data();
    void convertRefusesOtherFiles();
    void binaryFileName_data();
    void binaryFileName();
    void convertWritesWhereTheNameSays_data();
    void convertWritesWhereTheNameSays();
    void identification_data();
    void identification();
    void variantOutputs();
    void sRecordLine_data();
    void sRecordLine();
    void sRecordLinesMatchSrecCat();
    void toHex2_data();
    void toHex2();
    void fileDialog_data();
    void fileDialog();
    void dialogFilter();

private:
    FileInfo info(const QString& path);
    QString path(const QString& name) const { return mDir.filePath(name); }

    // The port is given the same clock, so both see one virtual time.
    std::shared_ptr<VirtualClock> mClock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeSerialPort> mPort = std::make_shared<FakeSerialPort>(mClock);
    std::unique_ptr<CFlashBootLoader> mLoader;
    // Counts Error signals; nearly every test expects none, since file checks answer through
    // return values and FileProblem.
    std::unique_ptr<QSignalSpy> mErrors;
    QTemporaryDir mDir;
};

// Runs before each test function, so each one gets a new loader and an error count starting at
// zero, while the port and clock stay the same.
void TestFirmwareFile::init() {
    mLoader = std::make_unique<CFlashBootLoader>(mPort, mClock, LNG_ENGLISH);
    mErrors = std::make_unique<QSignalSpy>(mLoader.get(), &CFlashBootLoader::Error);
}

// Turns the output-parameter call into one value; outputs the loader does not write keep
// FileInfo's defaults.
FileInfo TestFirmwareFile::info(const QString& file) {
    FileInfo i;
    mLoader->GetFileInformation(file, i.valid, i.type, i.size, i.date, i.application, i.version);
    return i;
}

void TestFirmwareFile::fileKinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("valid");

    const auto image = Fixture::image("HRV-F1 1.12", 0x4180);
    const QByteArray records = Fixture::sRecords(image);
    const QByteArray binary = binaryOf(image);
    QByteArray wrongMagic = binary;
    // Changing the first byte breaks the magic word, so the file is unknown.
    wrongMagic[0] = 0x79;

    // The kind follows the extension, .a20 for S-records and .fwb for binaries in any letter case,
    // and the content must match it: S-records named .hex or .fwb are refused.
    QTest::newRow("S-records") << "fw.a20" << records << int(FT_HEX) << true;
    QTest::newRow("upper-case A20") << "FW.A20" << records << int(FT_HEX) << true;
    QTest::newRow("S-records named .hex") << "fw.hex" << records << int(FT_UNKNOWN) << false;
    // An .a20 file must begin with 'S'; a single leading blank makes it unknown.
    QTest::newRow("text not starting with S") << "fw.a20"
                                              << " " + records << int(FT_UNKNOWN) << false;
    QTest::newRow("empty .a20") << "fw.a20" << QByteArray() << int(FT_UNKNOWN) << false;
    QTest::newRow("binary") << "fw.fwb" << binary << int(FT_BIN) << true;
    QTest::newRow("upper-case FWB") << "fw.FWB" << binary << int(FT_BIN) << true;
    QTest::newRow("binary with a wrong magic") << "fw.fwb" << wrongMagic << int(FT_UNKNOWN) << false;
    QTest::newRow("binary of three bytes") << "fw.fwb" << binary.left(3) << int(FT_UNKNOWN) << false;
    QTest::newRow("S-records named .fwb") << "fw.fwb" << records << int(FT_UNKNOWN) << false;
    // A file that begins with 'S' is typed as S-records even when its lines are damaged, so the
    // type is known but the file is not valid.
    QTest::newRow("damaged S-records")
        << "fw.a20" << QByteArray("S1 not a record\r\n") << int(FT_HEX) << false;
}

void TestFirmwareFile::fileKinds() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, type);
    QFETCH(bool, valid);

    QVERIFY(Fixture::write(path(name), content));
    const FileInfo i = info(path(name));
    QCOMPARE(i.type, type);
    QCOMPARE(i.valid, valid);
    // Size and date are known once the content check has passed.
    if (type == FT_UNKNOWN) {
        QCOMPARE(i.size, -1);
        QVERIFY(!i.date.isValid());
    } else {
        QCOMPARE(i.size, qint32(content.size()));
        QCOMPARE(i.date, QFileInfo(path(name)).lastModified());
    }
    // The application text is only compared for valid files.
    QCOMPARE(i.application, valid ? QStringLiteral("HRV-F1 1.12") : i.application);
    QCOMPARE(mErrors->count(), 0);
}

// A missing path is refused before anything is read, so type and application keep their defaults.
void TestFirmwareFile::missingFile() {
    const FileInfo i = info(path("nothing.a20"));
    QVERIFY(!i.valid);
    QCOMPARE(i.type, -1);
    QCOMPARE(i.application, QStringLiteral("untouched"));
    // A folder is no file either.
    QVERIFY(QDir(mDir.path()).mkdir(QStringLiteral("folder.a20")));
    // A folder with an .a20 name is refused in the same way.
    QVERIFY(!info(path("folder.a20")).valid);
    QCOMPARE(mErrors->count(), 0);
}

void TestFirmwareFile::sRecordLoading_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QByteArray>("expectedAt4000");  // the image from 0x4000 on, when it loads
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("line");  // of a damaged line or of data after the end record

    using P = FirmwareFileProblem::Kind;
    const QByteArray data("\x01\x02\x03\x04", 4);
    const QByteArray s2 = Fixture::record('2', 0x4000, 3, data);
    const QByteArray s2b = Fixture::record('2', 0x4004, 3, "\x05\x06");
    const QByteArray header = Fixture::record('0', 0, 2, "HDR");
    const QByteArray end = Fixture::record('9', 0, 2, {});
    const QByteArray s8 = Fixture::record('8', 0, 3, {});
    // Swaps the last hex digit of a line between 0 and 1, so the checksum no longer matches.
    auto damaged = [](QByteArray line) {
        line[line.size() - 1] = line.endsWith('0') ? '1' : '0';
        return line;
    };
    const QByteArray badChecksum = damaged(s2b);

    // S1, S2 and S3 records may be mixed and lines may end in CR LF, LF or CR alone; the data join
    // up into six bytes from 0x4000.
    QTest::newRow("S1, S2 and S3 records")
        << header + "\r\n" + Fixture::record('1', 0x4000, 2, "\x01\x02") + "\r\n" +
               Fixture::record('2', 0x4002, 3, "\x03") + "\n" +
               Fixture::record('3', 0x4003, 4, "\x04\x05\x06") + "\r" + end
        << true << QByteArray("\x01\x02\x03\x04\x05\x06", 6) << int(P::None) << 0;
    // Hex digits may be lower case, but the record letter is put back to upper case.
    QTest::newRow("lower-case digits") << s2.toLower().replace('s', 'S') + "\r\n" + end + "\r\n"
                                       << true << data << int(P::None) << 0;
    QTest::newRow("closed by S7") << s2 + "\r\n" + Fixture::record('7', 0, 4, {}) << true << data
                                  << int(P::None) << 0;
    // Blank lines after the end record are ignored.
    QTest::newRow("empty line after the end record") << s2 + "\r\n" + s2b + "\r\n" + s8 + "\r\n\r\n"
                                                     << true << data + "\x05\x06" << int(P::None) << 0;
    // Nothing after the end record is read but data there.
    QTest::newRow("end-of-file mark after the end record")
        << s2 + "\r\n" + end + "\r\n\x1A" << true << data << int(P::None) << 0;
    // A file cut short, as a broken download leaves it, is no firmware file.
    QTest::newRow("cut inside a data line")
        << s2 + "\r\n" + s2b.left(9) << false << QByteArray() << int(P::DamagedLine) << 2;
    // Without an end record the file is refused as NoEndRecord, with no line number checked.
    QTest::newRow("cut after a data line") << s2 + "\r\n" + s2b + "\r\n"
                                           << false << QByteArray() << int(P::NoEndRecord) << 0;
    QTest::newRow("damaged end record") << s2 + "\r\n" + s2b + "\r\n" + damaged(s8) + "\r\n"
                                        << false << QByteArray() << int(P::DamagedLine) << 3;
    QTest::newRow("wrong checksum on the last data record")
        << s2 + "\r\n" + badChecksum + "\r\n" + end + "\r\n"
        << false << QByteArray() << int(P::DamagedLine) << 2;
    QTest::newRow("damaged last line") << s2 + "\r\n" + s2b + "\r\nS2 garbage\r\n"
                                       << false << QByteArray() << int(P::DamagedLine) << 3;
    // An empty line before the end record counts as a damaged line, unlike one after it.
    QTest::newRow("empty line before the end record") << s2 + "\r\n\r\n" + end + "\r\n"
                                                      << false << QByteArray() << int(P::DamagedLine) << 2;
    // A data record after the end record is DataAfterEnd, reported at that data line (3).
    QTest::newRow("data after the end record") << s2 + "\r\n" + end + "\r\n" + s2b + "\r\n"
                                               << false << QByteArray() << int(P::DataAfterEnd) << 3;
    QTest::newRow("end record before the data")
        << end + "\r\n" + s2 + "\r\n" + end << false << QByteArray() << int(P::DataAfterEnd) << 2;
    QTest::newRow("damaged line before any data") << header + "\r\nS2garbage\r\n" + s2 + "\r\n" + end << false
                                                  << QByteArray() << int(P::DamagedLine) << 2;
    QTest::newRow("empty first line")
        << "\r\n" + s2 + "\r\n" + end << false << QByteArray() << int(P::DamagedLine) << 1;
    QTest::newRow("damaged line between data") << s2 + "\r\n" + badChecksum + "\r\n" + s2b + "\r\n" + end
                                               << false << QByteArray() << int(P::DamagedLine) << 2;
    // A header and an end record but no data are NoData, the same as an empty file.
    QTest::newRow("no data records") << header + "\r\n" + end + "\r\n"
                                     << false << QByteArray() << int(P::NoData) << 0;
    QTest::newRow("empty file") << QByteArray() << false << QByteArray() << int(P::NoData) << 0;
    QTest::newRow("line one character short")
        << s2.chopped(1) + "\r\n" + end << false << QByteArray() << int(P::DamagedLine) << 1;
    // A blank after the checksum is not skipped.
    QTest::newRow("line with a trailing blank")
        << s2 + " \r\n" + end << false << QByteArray() << int(P::DamagedLine) << 1;
    // An S3 record with count 2 cannot hold even its four-byte address.
    QTest::newRow("count too small for the address")
        << s2 + "\r\n" + Fixture::record('3', 0, 2, {}) + "\r\n" + end << false << QByteArray()
        << int(P::DamagedLine) << 2;
    // Where the data lie is judged by the file check, not by the reading.
    QTest::newRow("record ending at 0x80000")
        << Fixture::record('2', 0x7FFFE, 3, "\x11\x22\x33") + "\r\n" + end << true << QByteArray()
        << int(P::None) << 0;
    QTest::newRow("record reaching past 0x80000")
        << s2 + "\r\n" + Fixture::record('2', 0x7FFFF, 3, "\x11\x22\x33") + "\r\n" + end << false
        << QByteArray() << int(P::OutsideArea) << 2;
    // An address near 4 GiB is refused as OutsideArea as well.
    QTest::newRow("S3 address far outside") << Fixture::record('3', 0xFFFFFFF0, 4, "\x11") + "\r\n" + end
                                            << false << QByteArray() << int(P::OutsideArea) << 1;
}

void TestFirmwareFile::sRecordLoading() {
    QFETCH(QByteArray, text);
    QFETCH(bool, loads);
    QFETCH(QByteArray, expectedAt4000);
    QFETCH(int, problem);
    QFETCH(int, line);

    FirmwareImage image;
    SRecordLoader::Report report;
    QCOMPARE(SRecordLoader::load(text, image, &report), loads);
    QCOMPARE(int(report.problem.kind), problem);
    if (line > 0) QCOMPARE(report.problem.line, qint64(line));
    if (loads && !expectedAt4000.isEmpty()) {
        // The byte after the expected data must read 0xFF, so nothing was stored beyond them and
        // unwritten flash reads as erased.
        QCOMPARE(image.bytes(0x4000, expectedAt4000.size() + 1), expectedAt4000 + '\xFF');
        // highestUsedAddress is inclusive: six bytes from 0x4000 give 0x4005.
        QCOMPARE(image.highestUsedAddress(), 0x4000 + expectedAt4000.size() - 1);
    }

    // Read from a file in pieces the outcome is the same, also across the file's chunk borders.
    QByteArray records = Fixture::sRecords(Fixture::image("HRV-F1 1.12", 0x4000 + 70000), 32);
    records.chop(records.size() - records.lastIndexOf("S8"));  // the text brings its own end
    // About 70000 bytes of records come first and push the case's own text beyond the first chunk
    // the file loader reads.
    const QByteArray padded = records + text;
    QVERIFY(Fixture::write(path("in.a20"), padded));
    FirmwareImage fromFile;
    QFile file(path("in.a20"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    FirmwareImage fromText;
    SRecordLoader::Report fromFileReport, fromTextReport;
    // Line numbers in both reports count the padding lines, so they can be compared directly.
    QCOMPARE(SRecordLoader::load(file, fromFile, &fromFileReport),
             SRecordLoader::load(padded, fromText, &fromTextReport));
    QCOMPARE(fromFile.data(), fromText.data());
    QCOMPARE(int(fromFileReport.problem.kind), int(fromTextReport.problem.kind));
    QCOMPARE(fromFileReport.problem.line, fromTextReport.problem.line);
}

void TestFirmwareFile::lineEndAcrossReadChunks() {
    // A header line ending in LF alone, then S2 lines of 44 characters and CR LF, laid out so that one CR
    // is the last byte of the first 64 KiB the loader reads and its LF the first of the next.
    constexpr int chunk = 64 * 1024;
    constexpr int lines = 1421;
    constexpr int headerBytes = (chunk - 1 - 1 - 44 - 46 * (lines - 1) - 10) / 2;
    QByteArray text = Fixture::record('0', 0, 2, QByteArray(headerBytes, 'h')) + "\n";
    QByteArray data;
    // Values 0 to 199 repeat, so a lost or shifted line shows as wrong bytes.
    for (int i = 0; i < lines * 16; ++i) data.append(static_cast<char>(i % 200));
    for (int i = 0; i < lines; ++i)
        text += Fixture::record('2', 0x4000 + 16 * i, 3, data.mid(16 * i, 16)) + "\r\n";
    // Confirms the CR is the last byte of the first chunk and the LF the first of the second.
    QCOMPARE(text.mid(chunk - 1, 2), QByteArray("\r\n"));
    text += Fixture::record('8', 0, 3, {}) + "\r\n";

    QVERIFY(Fixture::write(path("chunks.a20"), text));
    QFile file(path("chunks.a20"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    FirmwareImage image;
    QVERIFY(SRecordLoader::load(file, image));
    QCOMPARE(image.bytes(0x4000, data.size()), data);
    QCOMPARE(image.highestUsedAddress(), 0x4000 + data.size() - 1);
}

void TestFirmwareFile::binaryLoading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loads");

    const auto image = Fixture::image("HRV-F1 1.12", 0x4200);
    const QByteArray good = binaryOf(image);
    const QByteArray flash = Fixture::flat(image);
    QByteArray wrongCrc = good;
    // Flips one bit of the CRC field.
    wrongCrc[20] = static_cast<char>(wrongCrc[20] ^ 1);
    QByteArray dataChanged = good;
    // Flips one bit of a data byte 0x150 past the header.
    dataChanged[64 + 0x150] = static_cast<char>(dataChanged[64 + 0x150] ^ 0x40);

    // A length that covers erased bytes at the end: the checksum goes to the last byte that is not erased.
    QByteArray withErasedTail = flash;
    // Bytes 0x41F9 to 0x4200 become 0xFF, so 0x41F8 is the last one not erased while the length
    // field still reaches 0x4200.
    withErasedTail.replace(0x4200 - 7, 8, QByteArray(8, '\xFF'));
    qint64 highest = 0x4200 - 8;
    QByteArray erasedTail = binaryByHand(withErasedTail, 0x4200, flash.mid(0x4100, 11),
                                         Fixture::crc(withErasedTail.mid(0x4000, highest - 0x4000)));

    QTest::newRow("as written") << good << true;
    // Two bytes short still loads, since the data run three bytes past the length field.
    QTest::newRow("two trailing bytes missing") << good.chopped(2) << true;
    QTest::newRow("checksum field changed") << wrongCrc << false;
    QTest::newRow("a data byte changed") << dataChanged << false;
    QTest::newRow("length covers erased bytes") << erasedTail << true;
    // Cut inside the data the length field promises.
    QTest::newRow("shorter than its length field") << good.left(64 + 0x100) << false;
    QTest::newRow("shorter than its header") << good.left(40) << false;
    QByteArray pastImage = good;
    // 0x4000 + 0x7C001 puts the last byte at 0x80001, beyond the image.
    qToLittleEndian<quint32>(0x7C001, pastImage.data() + 16);
    QTest::newRow("length beyond the image") << pastImage << false;
    QByteArray hugeLength = good;
    // A length near 4 GiB must be refused, not taken as a read of that size.
    qToLittleEndian<quint32>(0xFFFFFFF0, hugeLength.data() + 16);
    QTest::newRow("length near 4 GiB") << hugeLength << false;
}

// The direct loader and the file check through the loader must give the same answer, and neither
// raises Error.
void TestFirmwareFile::binaryLoading() {
    QFETCH(QByteArray, file);
    QFETCH(bool, loads);

    FirmwareImage image;
    QCOMPARE(FirmwareFile::loadBinary(file, image), loads);
    QVERIFY(Fixture::write(path("fw.fwb"), file));
    QCOMPARE(info(path("fw.fwb")).valid, loads);
    QCOMPARE(mErrors->count(), 0);
}

void TestFirmwareFile::dataOutsideTheApplicationArea_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("span");  // as the problem names it

    auto image = Fixture::image("HRV-2600 2.07", 0x4200);
    auto withBelow = image;
    // Four bytes at 0x3FF0 lie below the area that starts at 0x4000.
    withBelow[0x3FF0] = QByteArray(4, '\x11');
    auto withBeyond = image;
    withBeyond[0x80000] = QByteArray(1, '\x22');
    auto atTheEnd = image;
    // Sixteen bytes ending at 0x7FFFF fill flash to its last byte and are accepted.
    atTheEnd[0x7FFF0] = QByteArray(16, '\x33');
    QByteArray binaryBelow = binaryOf(image);
    // The start field moves the same 0x200 data bytes to 0x3000, so they span 0x3000 to 0x3200.
    qToLittleEndian<quint32>(0x3000, binaryBelow.data() + 12);
    QByteArray binaryBeyond = binaryOf(Fixture::image("HRV-2600 2.07", 0x7FFFF));
    // 0x4000 + 0x7C000 = 0x80000, one past the last flash address.
    qToLittleEndian<quint32>(0x7C000, binaryBeyond.data() + 16);  // one byte more than written

    // The span names the lowest and highest address of the data, 0x3FF0 and 0x4200 here.
    QTest::newRow("S-records below 0x4000")
        << "below.a20" << Fixture::sRecords(withBelow) << false << "from 0x3FF0 to 0x4200";
    QTest::newRow("S-records at 0x80000")
        << "beyond.a20" << Fixture::sRecords(withBeyond) << false << "from 0x4000 to 0x80000";
    QTest::newRow("S-records up to the end of flash")
        << "end.a20" << Fixture::sRecords(atTheEnd) << true << "";
    QTest::newRow("binary starting at 0x3000")
        << "below.fwb" << binaryBelow << false << "from 0x3000 to 0x3200";
    QTest::newRow("binary reaching 0x80000")
        << "beyond.fwb" << binaryBeyond << false << "from 0x4000 to 0x80000";
}

void TestFirmwareFile::dataOutsideTheApplicationArea() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(QString, span);

    QVERIFY(Fixture::write(path(name), content));
    QCOMPARE(info(path(name)).valid, valid);
    // Read right after GetFileInformation, so it describes the file just checked.
    const FirmwareFileProblem problem = mLoader->FileProblem();
    QCOMPARE(problem.kind, valid ? FirmwareFileProblem::Kind::None : FirmwareFileProblem::Kind::OutsideArea);
    // An empty span matches any text; on failure QVERIFY2 prints the text found.
    QVERIFY2(problem.text().contains(span), qPrintable(problem.text()));
    // What the file check refuses is never written either.
    QCOMPARE(mLoader->ConvertToBinaryFile(path(name)), valid && name.endsWith(QLatin1String(".a20")));
    QCOMPARE(mErrors->count(), 0);
}

void TestFirmwareFile::fitsInstrument_data() {
    QTest::addColumn<bool>("fileIsValid");
    QTest::addColumn<QString>("identification");
    QTest::addColumn<bool>("firmwareAvailable");
    QTest::addColumn<QString>("shortVersion");
    QTest::addColumn<bool>("fits");

    // Firmware fits when its family matches the family of the instrument's short version: HRV-2600
    // and HRV-F1 share one, HPV-2630 is another.
    QTest::newRow("same model") << true << "HRV-2600 2.08" << true << "HRV-2600 2.03" << true;
    QTest::newRow("same family, other model") << true << "HRV-F1 1.12" << true << "HRV-2600 2.03" << true;
    QTest::newRow("HPV-2630 firmware, HRV 2600")
        << true << "HPV-2630 2.19" << true << "HRV-2600 2.03" << false;
    QTest::newRow("HRV firmware, HPV 2630") << true << "HRV-2600 2.08" << true << "HPV-2630 2.19" << false;
    // Families compare with letter case here, although identification accepts a lower-case prefix.
    QTest::newRow("letter case counts") << true << "hrv-F1 1.12" << true << "HRV-F1 1.12" << false;
    QTest::newRow("invalid file") << false << "HRV-2600 2.08" << true << "HRV-2600 2.03" << false;
    QTest::newRow("no short version") << true << "HRV-2600 2.08" << true << "" << false;
    // With only a boot loader and no short version, a valid file fits.
    QTest::newRow("only a boot loader") << true << "HPV-2630 2.19" << false << "" << true;
    QTest::newRow("invalid file, only a boot loader") << false << "HPV-2630 2.19" << false << "" << false;
}

void TestFirmwareFile::fitsInstrument() {
    QFETCH(bool, fileIsValid);
    QFETCH(QString, identification);
    QFETCH(bool, firmwareAvailable);
    QFETCH(QString, shortVersion);
    QFETCH(bool, fits);
    QCOMPARE(FirmwareFile::fitsInstrument(fileIsValid, identification, firmwareAvailable, shortVersion),
             fits);
}

void TestFirmwareFile::convertAndReadBack_data() {
    QTest::addColumn<Image>("image");
    QTest::addColumn<QByteArray>("identification");

    QTest::newRow("small") << Fixture::image("HRV-F1 1.12", 0x4123) << QByteArray("HRV-F1 1.12");
    auto erasedTail = Fixture::image("HRV-2600 2.03", 0x5000);
    erasedTail[0x4000].append(QByteArray(40, '\xFF'));  // the last bytes of the records are erased
    QTest::newRow("last data bytes erased") << erasedTail << QByteArray("HRV-2600 2.03");
    // Seventeen characters: the binary header keeps fifteen of them, the image all.
    QTest::newRow("long identification")
        << Fixture::image("HPV-2630 2.19 xyz", 0x4400) << QByteArray("HPV-2630 2.19 xyz");
    QTest::newRow("highest byte at the end of flash")
        << Fixture::image("HRV-F1 1.12", 0x7FFFF) << QByteArray("HRV-F1 1.12");
}

void TestFirmwareFile::convertAndReadBack() {
    QFETCH(Image, image);
    QFETCH(QByteArray, identification);

    // The upper-case .A20 name makes the converter write conv.fwb beside it, as binaryFileName
    // shows.
    QVERIFY(Fixture::write(path("conv.A20"), Fixture::sRecords(image, 16)));
    QVERIFY(mLoader->ConvertToBinaryFile(path("conv.A20")));
    QFile written(path("conv.fwb"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The written file must equal binaryOf byte for byte: header, identification, length, CRC and
    // trailing data.
    QCOMPARE(bytes, binaryOf(image));

    const FileInfo fromText = info(path("conv.A20"));
    const FileInfo fromBinary = info(path("conv.fwb"));
    QVERIFY(fromText.valid);
    QVERIFY(fromBinary.valid);
    QCOMPARE(fromBinary.type, int(FT_BIN));
    QCOMPARE(fromBinary.application, QString::fromLatin1(identification));
    QCOMPARE(fromBinary.application, fromText.application);
    QCOMPARE(fromBinary.version, fromText.version);

    FirmwareImage reread;
    QVERIFY(FirmwareFile::loadBinary(bytes, reread));
    const QByteArray flash = Fixture::flat(image);
    // Reading the binary back must give the same flat flash as the source image, erased tail
    // included.
    QCOMPARE(reread.data(), flash);
    QCOMPARE(mErrors->count(), 0);
}

void TestFirmwareFile::convertRefusesOtherFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    const auto image = Fixture::image("HRV-F1 1.12", 0x4180);
    // A binary, an identification of no known family and damaged text are all refused.
    QTest::newRow("binary file") << "binary.fwb" << binaryOf(image);
    QTest::newRow("foreign family") << "foreign.a20" << Fixture::sRecords(Fixture::image("ABC 1.0", 0x4180));
    QTest::newRow("damaged") << "damaged.a20" << QByteArray("S2xx\r\n");
}

void TestFirmwareFile::convertRefusesOtherFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    QVERIFY(Fixture::write(path(name), content));
    QVERIFY(!mLoader->ConvertToBinaryFile(path(name)));
    // A refused .a20 file leaves no .fwb beside it.
    if (name.endsWith(QLatin1String(".a20"))) QVERIFY(!QFileInfo::exists(path(name).chopped(4) + ".fwb"));
    QCOMPARE(mErrors->count(), 0);
}

void TestFirmwareFile::binaryFileName_data() {
    QTest::addColumn<QString>("sRecordFile");
    QTest::addColumn<QString>("binaryFile");

    // Only a trailing .a20 in any letter case becomes .fwb; points in folders or earlier in the
    // name stay.
    QTest::newRow("lower case") << "/data/fw.a20"
                                << "/data/fw.fwb";
    QTest::newRow("upper case") << "/data/FW.A20"
                                << "/data/FW.fwb";
    QTest::newRow("points in the folder") << "/data/v1.2/fw.1.12.a20"
                                          << "/data/v1.2/fw.1.12.fwb";
    // Taking four characters off these would cut into the name and write over another file.
    QTest::newRow("no point before a20") << "/data/fwa20"
                                         << "/data/fwa20.fwb";
    QTest::newRow("name a20 alone") << "a20"
                                    << "a20.fwb";
}

void TestFirmwareFile::binaryFileName() {
    QFETCH(QString, sRecordFile);
    QFETCH(QString, binaryFile);
    QCOMPARE(FirmwareFile::binaryFileName(sRecordFile), binaryFile);
}

void TestFirmwareFile::convertWritesWhereTheNameSays_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("untouched");

    QTest::newRow("point") << "fw.a20"
                           << "fw.fwb"
                           << "";
    // For fwa20 a cut of four characters would give f.fwb, so that file is written first and must
    // keep its content.
    QTest::newRow("no point") << "fwa20"
                              << "fwa20.fwb"
                              << "f.fwb";
}

void TestFirmwareFile::convertWritesWhereTheNameSays() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, untouched);

    if (!untouched.isEmpty()) QVERIFY(Fixture::write(path(untouched), "someone else's"));
    QVERIFY(Fixture::write(path(name), Fixture::sRecords(Fixture::image("HRV-F1 1.12", 0x4180))));
    QVERIFY(mLoader->ConvertToBinaryFile(path(name)));
    QVERIFY(info(path(written)).valid);
    if (!untouched.isEmpty()) {
        QFile other(path(untouched));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("someone else's"));
    }
}

void TestFirmwareFile::identification_data() {
    QTest::addColumn<QByteArray>("identification");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("version");

    // The version is read after the first blank, with blanks skipped and reading stopped at the
    // first character that is neither digit nor first point: "HRV 2100 0.24" reads "21000.24".
    QTest::newRow("HRV-F1") << QByteArray("HRV-F1 1.12") << true << 1.12f;
    QTest::newRow("HRV 2600") << QByteArray("HRV-2600 2.03") << true << 2.03f;
    QTest::newRow("HRV 2100, blanks inside the number skipped")
        << QByteArray("HRV 2100 0.24") << true << 21000.24f;
    QTest::newRow("HPV 2630") << QByteArray("HPV-2630 2.19") << true << 2.19f;
    QTest::newRow("lower-case prefix") << QByteArray("hrv-F1 1.12") << true << 1.12f;
    // The prefix compares without letter case, but the family letters do not.
    QTest::newRow("lower-case f1 is not F1") << QByteArray("HRV-f1 1.12") << false << 1.12f;
    QTest::newRow("HRV of another family") << QByteArray("HRV-XY 1.00") << false << 1.0f;
    // After the first blank comes "HRV", so no digits are read and the version is 0.
    QTest::newRow("begins with 2100") << QByteArray("2100 HRV 1.0") << false << 0.0f;
    QTest::newRow("HPV with 2600") << QByteArray("HPV-2600 1.0") << false << 1.0f;
    // With no blank at all the version is 0.
    QTest::newRow("family at the fourth character") << QByteArray("HRV2600") << true << 0.0f;
    QTest::newRow("blank inside the number") << QByteArray("HRV-F1 1. 12") << true << 1.12f;
    QTest::newRow("letters after the number") << QByteArray("HRV-F1 1.12beta") << true << 1.12f;
    QTest::newRow("two points") << QByteArray("HRV-F1 1.2.3") << true << 1.2f;
    QTest::newRow("no digits") << QByteArray("HRV-F1 beta") << true << 0.0f;
    // The text is cut to 17 characters first, leaving "1.12345678".
    QTest::newRow("cut after 17 characters") << QByteArray("HRV-F1 1.123456789") << true << 1.12345678f;
}

void TestFirmwareFile::identification() {
    QFETCH(QByteArray, identification);
    QFETCH(bool, valid);
    QFETCH(float, version);

    QVERIFY(Fixture::write(path("id.a20"), Fixture::sRecords(Fixture::image(identification, 0x4200))));
    const FileInfo i = info(path("id.a20"));
    QCOMPARE(i.valid, valid);
    // The application is the identification cut to 17 characters, whether valid or not.
    QCOMPARE(i.application, QString::fromLatin1(identification.left(17)));
    QCOMPARE(i.version, version);
}

void TestFirmwareFile::variantOutputs() {
    QVERIFY(Fixture::write(path("v.a20"), Fixture::sRecords(Fixture::image("HRV-F1 1.12", 0x4180))));
    QVariant valid, type, size, date, application, version;
    mLoader->GetFileInformation_VBScript(QVariant(path("v.a20")), valid, type, size, date, application,
                                         version);
    // Each output must carry its exact metatype, not just a value that converts.
    QCOMPARE(valid.typeId(), QMetaType::Bool);
    QCOMPARE(type.typeId(), QMetaType::Int);
    QCOMPARE(size.typeId(), QMetaType::Int);
    QCOMPARE(date.typeId(), QMetaType::QDateTime);
    QCOMPARE(application.typeId(), QMetaType::QString);
    QCOMPARE(version.typeId(), QMetaType::Float);
    QCOMPARE(valid.toBool(), true);
    QCOMPARE(type.toInt(), int(FT_HEX));
    QCOMPARE(application.toString(), QStringLiteral("HRV-F1 1.12"));
    QCOMPARE(version.toFloat(), 1.12f);
}

void TestFirmwareFile::sRecordLine_data() {
    QTest::addColumn<qint32>("address");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");

    auto latin1 = [](const QByteArray& bytes) { return QString::fromLatin1(bytes); };
    QString ascending;
    // Bytes 0x00, 0x11, up to 0xFF, each held as a QChar below 256.
    for (int i = 0; i < 16; ++i) ascending += QChar(i * 17);
    QTest::newRow("erased block at 0x4010")
        << 0x4010 << QString(16, QChar(0xFF)) << "S214004010" + QString(32, QLatin1Char('F')) + "AB";
    QTest::newRow("ascending bytes") << 0x7FFF0 << ascending
                                     << latin1(
                                            FirmwareFixture::record('2', 0x7FFF0, 3, ascending.toLatin1()));
    QTest::newRow("only the first 16 characters")
        << 0x4000 << ascending + QStringLiteral("xyz")
        << latin1(FirmwareFixture::record('2', 0x4000, 3, ascending.toLatin1()));
    // Fewer than 16 characters give an empty string; characters beyond the first 16 are ignored.
    QTest::newRow("fewer than 16 characters") << 0x4000 << QStringLiteral("short") << QString();
    // A character above 0xFF cannot be a byte, so no line is made.
    QTest::newRow("a character beyond one byte")
        << 0x4000 << QString(15, QLatin1Char('a')) + QChar(0x20AC) << QString();
}

void TestFirmwareFile::sRecordLine() {
    QFETCH(qint32, address);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    const QString line = mLoader->MakeSRECString1(address, data);
    QCOMPARE(line, expected);
    // Each line holds 2 + 2 + 6 + 32 + 2 = 44 characters.
    if (!line.isEmpty()) QCOMPARE(line.size(), 44);
}

void TestFirmwareFile::sRecordLinesMatchSrecCat() {
    const QString srecCat = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
    if (srecCat.isEmpty()) QSKIP("srec_cat (package srecord) is not installed");
    QByteArray bytes;
    // 73 is odd, so i * 73 + 5 modulo 256 hits each of the 256 byte values exactly once.
    for (int i = 0; i < 256; ++i) bytes.append(static_cast<char>((i * 73 + 5) & 0xFF));
    QVERIFY(Fixture::write(path("block.bin"), bytes));
    QProcess process;
    // Asks srec_cat for 16-byte S2 data records only, starting at 0x1FFF0 so the addresses carry
    // past 0x20000.
    process.start(
        srecCat,
        {path("block.bin"), QStringLiteral("-binary"), QStringLiteral("-offset"), QStringLiteral("0x1FFF0"),
         QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-motorola"), QStringLiteral("-obs=16"),
         QStringLiteral("-address-length=3"), QStringLiteral("-disable=header"),
         QStringLiteral("-disable=exec-start-address"), QStringLiteral("-disable=data-count")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // Lines are split on LF and trimmed, which drops any CR.
    const QStringList lines =
        QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(mLoader->MakeSRECString1(0x1FFF0 + 16 * i, QString::fromLatin1(bytes.mid(16 * i, 16))),
                 lines[i].trimmed());
}

// Always two upper-case digits, with a leading zero below 16.
void TestFirmwareFile::toHex2_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("hex");
    QTest::newRow("zero") << 0 << "00";
    QTest::newRow("below 16") << 0x0B << "0B";
    QTest::newRow("16") << 0x10 << "10";
    QTest::newRow("letters upper-case") << 0xAF << "AF";
    QTest::newRow("255") << 0xFF << "FF";
}

void TestFirmwareFile::toHex2() {
    QFETCH(int, byte);
    QFETCH(QString, hex);
    QCOMPARE(mLoader->ToHex2(static_cast<quint8>(byte)), hex);
}

void TestFirmwareFile::fileDialog_data() {
    QTest::addColumn<int>("behaviour");  // -1: no dialog installed
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("errors");

    // Without a dialog the loader returns an empty path and raises no error.
    QTest::newRow("no dialog") << -1 << QString() << 0;
    QTest::newRow("chosen") << int(RecordingDialog::Behaviour::Choose) << "/data/fw/HRV-F1_1.12.a20" << 0;
    QTest::newRow("cancelled") << int(RecordingDialog::Behaviour::Cancel) << QString() << 0;
    QTest::newRow("dialog failed") << int(RecordingDialog::Behaviour::Fail) << QString() << 1;
}

void TestFirmwareFile::fileDialog() {
    QFETCH(int, behaviour);
    QFETCH(QString, chosen);
    QFETCH(int, errors);

    std::shared_ptr<RecordingDialog> dialog;
    if (behaviour >= 0) {
        dialog = std::make_shared<RecordingDialog>(RecordingDialog::Behaviour(behaviour));
        mLoader->setFileDialog(dialog);
    }
    // The loader passes the title and folder through, plus a fixed filter in pipe-separated form
    // and *.fwb as the default pattern.
    QCOMPARE(mLoader->SelectFirmwareFile(QStringLiteral("Firmware"), QStringLiteral("/data/fw")), chosen);
    QCOMPARE(mErrors->count(), errors);
    if (errors) {
        // Error carries code 51, the dialog's message and the name of the method that asked.
        QCOMPARE(mErrors->first().at(0).toInt(), 51);
        QCOMPARE(mErrors->first().at(1).toString(), QStringLiteral("the dialog could not be shown"));
        QCOMPARE(mErrors->first().at(2).toString(), QStringLiteral("SelectFirmwareFile"));
    }
    if (dialog)
        QCOMPARE(
            dialog->seen,
            (QStringList{"Firmware", "/data/fw",
                         "Lumora Tools Firmware (*.a20, *.fwb)|*.a20;*.fwb|All files (*.*)|*.*", "*.fwb"}));
}

void TestFirmwareFile::dialogFilter() {
    // The parenthesised part of each description is dropped and its patterns are appended in
    // parentheses with ';' turned into blanks; pairs are joined by ";;".
    QCOMPARE(FirmwareFileDialog::qtFilter(
                 QStringLiteral("Lumora Tools Firmware (*.a20, *.fwb)|*.a20;*.fwb|All files (*.*)|*.*")),
             QStringLiteral("Lumora Tools Firmware (*.a20 *.fwb);;All files (*.*)"));
    QCOMPARE(FirmwareFileDialog::qtFilter(QStringLiteral("Firmware|*.a20")),
             QStringLiteral("Firmware (*.a20)"));
}

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
