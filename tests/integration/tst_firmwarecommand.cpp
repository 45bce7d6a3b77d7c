// lumora firmware: file information and conversion, and flashing and the boot-loader version over the real
// serial path against the virtual instrument, run in-process through the command line's own code.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "Devsim.h"
#include "FirmwareFixture.h"
#include "InProcessCli.h"
#include "SettingsFolder.h"
#include "SmallDisk.h"

namespace {

using Fixture = FirmwareFixture;

// Reads the whole file as Latin-1, so each byte maps to one character and CR and LF bytes survive
// as they are. A file that cannot be opened gives an empty string, which then fails any `contains`
// check made on it.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Parses a state file written by the simulator. A file that is missing or unreadable gives an
// empty object, whose values all read as undefined. A missing `commands` key then becomes an empty
// array through `toArray()`.
QJsonObject stateOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// S-record text with its lines as a list, to be damaged line by line.
QByteArrayList recordLines(const QByteArray& identification) {
    // Dropping the two characters that end the text keeps `split` from leaving an empty entry
    // after the end record. The other lines keep their trailing CR, because the text is split on
    // LF only, so `join` with LF puts them back together.
    QByteArray text = Fixture::sRecords(Fixture::image(identification, 0x4000 + 0x900));
    text.chop(2);
    return text.split('\n');
}

// Flips one checksum digit between '0' and '1'; any other digit becomes '0'. For example, a line
// ending "…A7\r" becomes "…A0\r". Exactly one character changes, so the line keeps its length and
// layout but its checksum no longer adds up. The line is taken by value, so the caller's list is
// untouched unless it assigns the result.
QByteArray damagedChecksum(QByteArray line) {
    const qsizetype at = line.size() - 2;  // before the CR
    line[at] = line[at] == '0' ? '1' : '0';
    return line;
}

}  // namespace

// Each slot is one command-line case run in-process through `runLumora`. QtTest calls `init`
// before every test function, so each one starts from a renewed settings folder. `mDir` lives for
// the whole object, so files written by one test stay until another test of the same name
// overwrites them.
class TestFirmwareCommand : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(mSettings.renew()); }
    void info_data();
    void info();
    void convert();
    void usage_data();
    void usage();
    void convertKeepsTheEarlierFile_data();
    void convertKeepsTheEarlierFile();
    void flashAndAskVersion();
    void flashRefusesBadFiles_data();
    void flashRefusesBadFiles();
    void flashChecksTheModel_data();
    void flashChecksTheModel();
    void flashOutcomeMessages_data();
    void flashOutcomeMessages();
    void flashWritesTheFileAsChecked_data();
    void flashWritesTheFileAsChecked();

private:
    QString path(const QString& name) const { return mDir.filePath(name); }

    QTemporaryDir mDir;
    SettingsFolder mSettings;
};

// A row gives a file name, whose extension takes part in what `info` reports, the file's content,
// the expected exit code, the five expected output lines other than the date, and a piece of
// stderr. An empty piece means stderr must stay empty.
void TestFirmwareCommand::info_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");  // without the date, which is the file's own
    QTest::addColumn<QString>("reason");     // on stderr, for a file that is not valid

    // "size" is the byte length of the file text written, not of the image it holds, so the
    // expected value is taken from the same array.
    const QByteArray records = Fixture::sRecords(Fixture::image("HPV-2630 2.19", 0x4200));
    QTest::newRow("valid S-records") << "a.a20" << records << 0
                                     << QStringList{"valid: yes", "type: HEX",
                                                    QStringLiteral("size: %1").arg(records.size()),
                                                    "application: HPV-2630 2.19", "version: 2.19"}
                                     << "";
    // A file from another family still parses. Type, size, application and version are all shown,
    // but `valid` is "no" and the exit code is 1.
    const QByteArray foreign = Fixture::sRecords(Fixture::image("XYZ 3.5", 0x4200));
    QTest::newRow("foreign family") << "b.a20" << foreign << 1
                                    << QStringList{"valid: no", "type: HEX",
                                                   QStringLiteral("size: %1").arg(foreign.size()),
                                                   "application: XYZ 3.5", "version: 3.5"}
                                    << "identification \"XYZ 3.5\"";
    // These are the same valid records as the first row, only under a ".txt" name. They come out
    // as UNKNOWN with size 0 and empty fields, so the file's name takes part in recognising its
    // kind.
    QTest::newRow("unknown kind") << "c.txt" << records << 1
                                  << QStringList{"valid: no", "type: UNKNOWN", "size: 0",
                                                 "application: ", "version: 0"}
                                  << "neither an S-record file";
    // `left` up to the last "S8" keeps every line before the end record and drops the end record
    // itself. Once the file is found invalid, application and version are blanked even though the
    // data lines are intact.
    const QByteArray cut = records.left(records.lastIndexOf("S8"));
    QTest::newRow("cut short") << "d.a20" << cut << 1
                               << QStringList{"valid: no", "type: HEX",
                                              QStringLiteral("size: %1").arg(cut.size()),
                                              "application: ", "version: 0"}
                               << "without an end record";
    // Adds a piece of data at 0x0100, below the 0x4000 start of the image. The expected reason
    // therefore spans the whole content, from 0x0100 to 0x4200.
    auto below = Fixture::image("HPV-2630 2.19", 0x4200);
    below[0x100] = "boot";
    const QByteArray belowRecords = Fixture::sRecords(below);
    QTest::newRow("data below the application")
        << "e.a20" << belowRecords << 1
        << QStringList{"valid: no", "type: HEX", QStringLiteral("size: %1").arg(belowRecords.size()),
                       "application: ", "version: 0"}
        << "from 0x0100 to 0x4200, beyond the application area";
}

// Checks the text form line by line, then checks that the JSON form carries the same six keys with
// equal values.
void TestFirmwareCommand::info() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, reason);

    QVERIFY(Fixture::write(path(name), content));
    const CliRun run = runLumora({"firmware", "info", path(name)});
    QCOMPARE(run.code, exitCode);
    QVERIFY2(reason.isEmpty() ? run.err.isEmpty() : run.err.contains(reason), qPrintable(run.err));
    QStringList out = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The six lines are valid, type, size, date, application and version. The date at index 3 is
    // removed and checked only against its pattern, which also accepts "date: " with nothing after
    // it. The remaining five lines are then compared exactly.
    QCOMPARE(out.size(), 6);
    QVERIFY(QRegularExpression(QStringLiteral("^date: (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)?$"))
                .match(out.takeAt(3))
                .hasMatch());
    QCOMPARE(out, lines);

    // The JSON form: the same keys and values.
    const CliRun json = runLumora({"firmware", "info", path(name), "--json"});
    QCOMPARE(json.code, exitCode);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QStringList fromJson;
    // Rebuilds each text line from the JSON value under the same key. Booleans become yes/no and
    // numbers become integers, so `false` gives "valid: no" and 1234 gives "size: 1234". Together
    // with the size check of six, no key may be missing, extra or different.
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QStringLiteral(": "), 0, 0);
        const QJsonValue value = object.value(key);
        const QString text = value.isBool()     ? QString::fromLatin1(value.toBool() ? "yes" : "no")
                             : value.isDouble() ? QString::number(value.toInteger())
                                                : value.toString();
        fromJson << key + QStringLiteral(": ") + text;
    }
    // The rebuilt lines are joined and given one final LF, because the text output ends with a
    // newline after its last line.
    QCOMPARE(fromJson.join(QLatin1Char('\n')) + QLatin1Char('\n'), run.out);
    QCOMPARE(object.size(), 6);
    QVERIFY(object.value(QStringLiteral("valid")).isBool() &&
            object.value(QStringLiteral("size")).isDouble());
}

// Conversion writes a ".fwb" file next to the source and prints its path. A damaged source must
// leave no output and no ".fwb" file behind.
void TestFirmwareCommand::convert() {
    QVERIFY(Fixture::write(path("fw.a20"), Fixture::sRecords(Fixture::image("HRV-F1 1.13", 0x4321))));
    const CliRun run = runLumora({"firmware", "convert", path("fw.a20")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, path("fw.fwb") + QLatin1Char('\n'));
    const CliRun info = runLumora({"firmware", "info", path("fw.fwb")});
    QCOMPARE(info.code, 0);
    QVERIFY(info.out.contains(QLatin1String("type: BIN\n")));
    QVERIFY(info.out.contains(QLatin1String("application: HRV-F1 1.13\n")));

    QVERIFY(Fixture::write(path("bad.a20"), "S2 damaged\r\n"));
    const CliRun bad = runLumora({"firmware", "convert", path("bad.a20")});
    QCOMPARE(bad.code, 1);
    QVERIFY(bad.out.isEmpty());
    QVERIFY(!QFile::exists(path("bad.fwb")));
}

void TestFirmwareCommand::convertKeepsTheEarlierFile_data() {
    QTest::addColumn<bool>("readOnly");  // else full
    QTest::addColumn<QString>("reason");
    // The disk is filled after the earlier ".fwb" exists, so the write fails with the system's
    // ENOSPC text while the old file takes no new space.
    QTest::newRow("full disk") << false << "No space left on device";
    // The reason is empty here, and `contains` of an empty string is always true. For this row
    // only the "Cannot write" line is checked.
    QTest::newRow("read-only folder") << true << "";
}

void TestFirmwareCommand::convertKeepsTheEarlierFile() {
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    // A 128-sized file system is mounted just for this test. Without the right to mount one, the
    // test is skipped rather than failed.
    SmallDisk disk(128);
    if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
    const QString source = disk.filePath(QStringLiteral("fw.a20"));
    QVERIFY(Fixture::write(source, Fixture::sRecords(Fixture::image("HRV-F1 1.13", 0x4000 + 0x3000))));
    const QByteArray earlier("an earlier binary file");
    QVERIFY(Fixture::write(disk.filePath(QStringLiteral("fw.fwb")), earlier));
    // Both the source and the earlier ".fwb" are written first. Only then is the disk made full or
    // read-only, so the conversion itself is the only write that can fail.
    QVERIFY(readOnly ? disk.setReadOnly(true) : disk.fill());

    const CliRun run = runLumora({"firmware", "convert", source});
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    // The file was good; what failed was the writing, and it says so.
    QVERIFY2(!run.err.contains(QLatin1String("not a valid")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Cannot write %1").arg(disk.filePath(QStringLiteral("fw.fwb")))),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QFile kept(disk.filePath(QStringLiteral("fw.fwb")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    // Write access is given back only in the read-only row, the one that took it away.
    if (readOnly) QVERIFY(disk.setReadOnly(false));
}

// Each row is a misuse of the command line. All of them must end with exit code 2, an empty stdout
// and a message on stderr.
void TestFirmwareCommand::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no sub-command") << QStringList{"firmware"};
    QTest::newRow("unknown sub-command") << QStringList{"firmware", "burn", "x.a20"};
    QTest::newRow("info without a file") << QStringList{"firmware", "info"};
    QTest::newRow("flash without an instrument") << QStringList{"firmware", "flash", "x.a20"};
    QTest::newRow("flash in simulation") << QStringList{"firmware", "flash", "--simulation", "x.a20"};
    QTest::newRow("version with a file")
        << QStringList{"firmware", "bootloader-version", "--port", "/dev/null", "x"};
}

void TestFirmwareCommand::usage() {
    QFETCH(QStringList, arguments);
    const CliRun run = runLumora(arguments);
    QCOMPARE(run.code, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

// Flashes an image through a simulated 2600 with line-speed checking on, then asks for the
// boot-loader version over the same port. Afterwards it reads the simulator's state to confirm the
// application runs again at normal speed.
void TestFirmwareCommand::flashAndAskVersion() {
    const QString state = path("flash.json");
    const QString trace = path("flash.trace");
    QVERIFY(
        Fixture::write(path("new.a20"), Fixture::sRecords(Fixture::image("HRV-2600 2.08", 0x4000 + 0x900))));
    Devsim sim;
    QVERIFY2(sim.start({"--model", "2600", "--check-line-speed", "--state", state}),
             qPrintable(sim.errorString()));

    const CliRun flash = runLumora({"firmware", "flash", "--port", sim.port(), "--init-timeout", "300",
                                    "--trace", trace, "--no-high-speed", path("new.a20")});
    QVERIFY2(flash.code == 0, qPrintable(flash.err));
    QVERIFY(flash.out.isEmpty());
    // One line per step, in order, the writing as its percentages.
    QStringList steps;
    // Progress lines end in '%' and are dropped, so what is left must be exactly the step
    // headings, in this order and with none missing or extra.
    for (const QString& line : flash.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().endsWith(QLatin1Char('%'))) steps << line;
    QCOMPARE(steps,
             (QStringList{"Checking the firmware file", "Reaching the boot loader", "Erasing the flash",
                          "Preparing the download", "Writing the firmware", "Checking the flash (pass 0)",
                          "Checking the flash (pass 1)", "Firmware written, checked and started"}));
    QVERIFY(flash.err.contains(QLatin1String("100 %")));
    // The loader's traffic goes into the driver's trace, after the driver's own.
    const QString traced = fileText(trace);
    // The strings are matched byte for byte, including the doubled CR before LF, which `fileText`
    // keeps because it decodes as Latin-1.
    QVERIFY(traced.contains(QLatin1String("CMD: GV 1\r\n")));
    QVERIFY(traced.contains(QLatin1String("CMD: EA\r\r\n")));
    QVERIFY(traced.contains(QLatin1String("RSP: #0 erased\r\r\n")));

    const CliRun version =
        runLumora({"firmware", "bootloader-version", "--port", sim.port(), "--init-timeout", "300"});
    QCOMPARE(version.code, 0);
    QCOMPARE(version.out, QStringLiteral("FBL 2.10 Kavell\n"));
    sim.stop();

    QFile stateFile(state);
    QVERIFY(stateFile.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(stateFile.readAll()).object();
    QCOMPARE(json.value(QStringLiteral("mode")).toString(), QStringLiteral("application"));
    // Kept at normal speed, as asked.
    QCOMPARE(json.value(QStringLiteral("bootLoader"))
                 .toObject()
                 .value(QStringLiteral("display"))
                 .toArray()
                 .at(5)
                 .toString(),
             QStringLiteral("Mode  "));
    QVERIFY(json.value(QStringLiteral("commands")).toArray().contains(QStringLiteral("X")));
    QVERIFY(!json.value(QStringLiteral("commands")).toArray().contains(QStringLiteral("Y")));
}

void TestFirmwareCommand::flashRefusesBadFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    const QByteArrayList lines = recordLines("HRV-2600 2.08");
    const qsizetype last = lines.size() - 1;  // the end record
    auto join = [](const QByteArrayList& list) { return list.join('\n') + '\n'; };
    QTest::newRow("foreign family") << Fixture::sRecords(Fixture::image("ABC 9.99", 0x4200))
                                    << "identification \"ABC 9.99\"";
    // A download that broke off leaves such files.
    QTest::newRow("cut inside a data line") << join(lines).left(join(lines).size() / 2) << "is damaged";
    QTest::newRow("without end record") << join(lines.mid(0, last)) << "without an end record";
    QByteArrayList damagedEnd = lines;
    damagedEnd[last] = damagedChecksum(damagedEnd[last]);
    QTest::newRow("damaged end record")
        << join(damagedEnd) << QStringLiteral("line %1 is damaged").arg(last + 1);
    QByteArrayList damagedData = lines;
    damagedData[last - 1] = damagedChecksum(damagedData[last - 1]);
    QTest::newRow("wrong checksum in the last data record")
        << join(damagedData) << QStringLiteral("line %1 is damaged").arg(last);
}

// Every bad file must be refused with the file's path and a reason. The simulator's command list
// must then be empty.
void TestFirmwareCommand::flashRefusesBadFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QVERIFY(Fixture::write(path("bad.a20"), content));
    const QString state = path("bad.json");
    Devsim sim;
    QVERIFY2(sim.start({"--model", "2600", "--state", state}), qPrintable(sim.errorString()));
    const CliRun run =
        runLumora({"firmware", "flash", "--port", sim.port(), "--init-timeout", "300", path("bad.a20")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("\"%1\" cannot be written: ").arg(path("bad.a20"))),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    sim.stop();
    // Refused before the instrument was touched.
    QCOMPARE(stateOf(state).value(QStringLiteral("commands")).toArray(), QJsonArray());
}

// A row gives the simulator's arguments, whether `--force` is passed, and whether the flash is
// expected to be erased and written.
void TestFirmwareCommand::flashChecksTheModel_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("written");

    QTest::newRow("HPV-2630 firmware, HRV 2600") << QStringList{"--model", "2600"} << false << false;
    QTest::newRow("the same, forced") << QStringList{"--model", "2600"} << true << true;
    // No application to compare with: what the boot loader holds is written as before.
    QTest::newRow("instrument in its boot monitor")
        << QStringList{"--model", "2600", "--boot-monitor"} << false << true;
}

void TestFirmwareCommand::flashChecksTheModel() {
    QFETCH(QStringList, simulator);
    QFETCH(bool, force);
    QFETCH(bool, written);
    QVERIFY(
        Fixture::write(path("hpv.a20"), Fixture::sRecords(Fixture::image("HPV-2630 2.19", 0x4000 + 0x900))));
    const QString state = path("model.json");
    Devsim sim;
    QVERIFY2(sim.start(simulator + QStringList{"--state", state}), qPrintable(sim.errorString()));
    QStringList arguments{"firmware",       "flash", "--port",         sim.port(),
                          "--init-timeout", "300",   "--no-high-speed"};
    if (force) arguments << "--force";
    const CliRun run = runLumora(arguments << path("hpv.a20"));
    // With `written` the run must succeed; otherwise it must fail with exit code 1.
    QVERIFY2(run.code == (written ? 0 : 1), qPrintable(run.err));
    QCOMPARE(run.err.contains(QLatin1String("Firmware written, checked and started")), written);
    // Both are named when they do not go together.
    const bool mismatch = !simulator.contains(QLatin1String("--boot-monitor"));
    QCOMPARE(
        run.err.contains(QLatin1String("firmware \"HPV-2630 2.19\" is not made for the instrument HRV 2600 "
                                       "(\"HRV-2600 2.03\")")),
        mismatch);
    sim.stop();
    // "EA" is the command answered by "erased" in the trace checked above. Its presence in the
    // simulator's command list marks a flash that was erased, and so written.
    QCOMPARE(stateOf(state).value(QStringLiteral("commands")).toArray().contains(QStringLiteral("EA")),
             written);
}

// All parts in `said` must appear in the last stderr line. Failures after erasing say the
// instrument has no application. A missing boot loader is caught before erasing, so the old
// firmware stays.
void TestFirmwareCommand::flashOutcomeMessages_data() {
    QTest::addColumn<QStringList>("devsim");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");  // all in the one last line

    const QStringList noFirmware{"Failed: ", "now has no application firmware", "firmware flash` again"};
    QTest::newRow("complaint while writing")
        << QStringList{"--model", "2600", "--complain-after", "3"} << 1
        << noFirmware + QStringList{"complained during the download", "#2 overrun"};
    QTest::newRow("checksum mismatch") << QStringList{"--model", "2600", "--wrong-checksum"} << 1
                                       << noFirmware + QStringList{"does not match"};
    QTest::newRow("no boot loader") << QStringList{"--model", "2600", "--no-fbl"} << 1
                                    << QStringList{"Failed: ",
                                                   "did not answer the question for its boot-loader version",
                                                   "not erased", "keeps the firmware it had"};
    QTest::newRow("older boot loader")
        << QStringList{"--fbl-version", "1.50"} << 0
        << QStringList{"Firmware written; this boot loader cannot verify the flash"};
}

// Flashes through a simulator set up for one outcome. It then checks that the last stderr line
// alone carries the verdict, and that lower-level texts for the checksum and the boot loader never
// reach stderr.
void TestFirmwareCommand::flashOutcomeMessages() {
    QFETCH(QStringList, devsim);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);

    // One message at the end says what happened and what the instrument holds now; nothing else speaks of
    // the outcome, and no failure is told twice.
    QVERIFY(
        Fixture::write(path("m.a20"), Fixture::sRecords(Fixture::image("HRV-2600 2.08", 0x4000 + 0x900))));
    Devsim sim;
    QVERIFY2(sim.start(devsim), qPrintable(sim.errorString()));
    const CliRun run = runLumora({"firmware", "flash", "--port", sim.port(), "--init-timeout", "300",
                                  "--no-high-speed", path("m.a20")});
    QVERIFY2(run.code == exitCode, qPrintable(run.err));
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    for (const QString& part : said) QVERIFY2(lines.last().contains(part), qPrintable(run.err));
    // "Failed" must occur exactly once on failure and never on success, so a failure is not also
    // reported by an earlier step.
    QCOMPARE(int(run.err.count(QLatin1String("Failed"))), exitCode == 0 ? 0 : 1);
    QVERIFY2(!run.err.contains(QLatin1String("checksum did not match")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("Boot Loader not supported")), qPrintable(run.err));
}

// An empty replacement means the file is deleted after erasing instead of being replaced.
void TestFirmwareCommand::flashWritesTheFileAsChecked_data() {
    QTest::addColumn<QString>("replacement");  // empty: the file is deleted
    QTest::newRow("replaced by another family's firmware") << "ABC-1 1.00";
    QTest::newRow("replaced by another version") << "HRV-2600 2.09";
    QTest::newRow("deleted") << QString();
}

void TestFirmwareCommand::flashWritesTheFileAsChecked() {
    QFETCH(QString, replacement);

    // The file changes under the download once the flash is erased; what was checked is what is written.
    const QString file = path("checked.a20");
    const auto image = Fixture::image("HRV-2600 2.08", 0x4000 + 0x900);
    QVERIFY(Fixture::write(file, Fixture::sRecords(image)));
    // The swap argument is "source:target". "-" as the source stands for deleting the target;
    // otherwise "other.a20" takes the place of the checked file.
    QString swap = QStringLiteral("-:") + file;
    if (!replacement.isEmpty()) {
        QVERIFY(Fixture::write(path("other.a20"),
                               Fixture::sRecords(Fixture::image(replacement.toLatin1(), 0x4000 + 0x1200))));
        swap = path("other.a20") + QLatin1Char(':') + file;
    }
    const QString flash = path("checked.flash");
    Devsim sim;
    QVERIFY2(sim.start({"--model", "2600", "--swap-file-after-erase", swap, "--flash-dump", flash}),
             qPrintable(sim.errorString()));
    const CliRun run = runLumora({"firmware", "flash", "--port", sim.port(), "--init-timeout", "300", file});
    sim.stop();
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QFile dump(flash);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    // The dump must equal the originally checked image laid out flat over 0x80000 bytes. The
    // program must therefore write what it read and checked before erasing, not what the file
    // holds afterwards.
    QCOMPARE(dump.readAll(), Fixture::flat(image, 0x80000));
}

QTEST_GUILESS_MAIN(TestFirmwareCommand)
#include "tst_firmwarecommand.moc"
