// lumora config and --config, run in-process on a temporary settings folder.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "Cli.h"
#include "ConnectionOptions.h"
#include "FileSizeLimit.h"
#include "InProcessCli.h"
#include "Language.h"
#include "SettingsFolder.h"

namespace {

// Runs the command-line program inside this process and returns its exit code and its standard
// output and error texts.
CliRun lumora(const QStringList& arguments) { return runLumora(arguments); }

// The names `config list` shows, one a line, without its header and settings columns.
QString names(const CliRun& run) {
    // Splits on line ends, dropping empty lines, then drops the header and keeps each line's first
    // tab-separated column; for example a header plus a line starting with Van and a tab gives Van
    // and a line end, and an empty output gives an empty text.
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty()) lines.removeFirst();
    QString text;
    for (const QString& line : lines) text += line.section('\t', 0, 0) + '\n';
    return text;
}

QString settingsFile() { return SettingsFolder::userFile(); }
QByteArray contents(const QString& path) { return SettingsFolder::contents(path); }

// Replaces the whole file; a failing QVERIFY returns from this helper only, not from the test that
// called it.
void writeSettings(const QByteArray& text) {
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// One configuration named Lab that holds only a baud value; the space in the key path is written
// as %20 and the levels are separated by backslashes.
const QByteArray kLabOnlyBaud =
    "[Software]\r\nTessaly%20GmbH\\Lumora\\DeviceConfig\\Lab\\Baud=dword:00002580\r\n";

// A configuration with every value, as a Windows editor saves it.
QByteArray labComplete() {
    // Every value of Lab, each on its own line ending in CR LF, in the form the store reads.
    QByteArray text = "[Software]\r\n";
    for (const char* value :
         {"Baud=dword:00002580", "DataBits=dword:00000008", "Parity=dword:00000000", "Port=dword:00000001",
          "PortName=", "Protocol=dword:00000000", "ReadTimeout=dword:00001388", "StopBits=dword:00000001",
          "Termination=dword:0000000d"})
        text += QByteArray("Tessaly%20GmbH\\Lumora\\DeviceConfig\\Lab\\") + value + "\r\n";
    return text;
}

}  // namespace

class TestConfigCommand : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    void setShowListDelete() {
        // An empty store lists nothing, not even the header line.
        QCOMPARE(lumora({"config", "list"}).out, QString());
        CliRun run = lumora({"config", "set", "Lab bench", "--port", "/dev/ttyUSB0", "--baud", "9600",
                             "--stop-bits", "1.5", "--handshake", "hardware", "--termination", "lf"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QString());
        const QString shown = QStringLiteral(
            "name: Lab bench\nport: 1\nport-name: /dev/ttyUSB0\nbaud: 9600\nparity: none\n"
            "data-bits: 8\nstop-bits: 2\nhandshake: hardware\ntermination: lf\nread-timeout: 5000\n");
        // What was stored is confirmed.
        QCOMPARE(run.out, "Configuration \"Lab bench\" stored:\n" + shown);
        // Configuration names are looked up ignoring case.
        run = lumora({"config", "show", "LAB BENCH"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, shown);

        // Changing one setting keeps the others; a port number replaces the device path.
        QCOMPARE(lumora({"config", "set", "lab bench", "--port", "3", "--parity", "even"}).code, 0);
        run = lumora({"config", "show", "Lab bench"});
        QVERIFY2(run.out.contains("port: 3\nport-name: \nbaud: 9600\nparity: even\n"), qPrintable(run.out));

        // A configuration given no settings gets the defaults seen for Van in the list below.
        QCOMPARE(lumora({"config", "set", "Van"}).code, 0);
        // The list shows each configuration's port as the driver gets it and its line settings.
        QCOMPARE(lumora({"config", "list"}).out,
                 QStringLiteral("name\tport\tbaud\tparity\tdata-bits\tstop-bits\thandshake\ttermination\t"
                                "read-timeout\n"
                                "Lab bench\t3\t9600\teven\t8\t2\thardware\tlf\t5000\n"
                                "Van\t1\t19200\tnone\t8\t1\tnone\tcr\t5000\n"));
        // Delete also finds its configuration ignoring case; the other configuration stays.
        QCOMPARE(lumora({"config", "delete", "lab bench"}).code, 0);
        QCOMPARE(names(lumora({"config", "list"})), QStringLiteral("Van\n"));
    }

    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Usage errors end with code 2; a name that is not stored ends with code 1, except as the
        // value of --config, which is a usage error of the command it is given to.
        QTest::newRow("slash in name") << QStringList{"config", "set", "a/b"} << 2 << "cannot contain";
        QTest::newRow("backslash in name") << QStringList{"config", "set", "a\\b"} << 2 << "cannot contain";
        QTest::newRow("empty name") << QStringList{"config", "set", ""} << 2 << "needs a name";
        QTest::newRow("not a setting")
            << QStringList{"config", "set", "X", "--simulation"} << 2 << "--simulation";
        QTest::newRow("bad value") << QStringList{"config", "set", "X", "--baud", "fast"} << 2 << "--baud";
        QTest::newRow("port number out of range")
            << QStringList{"config", "set", "X", "--port", "300"} << 2 << "--port";
        QTest::newRow("show unknown")
            << QStringList{"config", "show", "Nope"} << 1 << "no configuration named";
        QTest::newRow("delete unknown")
            << QStringList{"config", "delete", "Nope"} << 1 << "no configuration named";
        QTest::newRow("no action") << QStringList{"config"} << 2 << "list|show|set|rename|delete";
        QTest::newRow("port number 0") << QStringList{"config", "set", "X", "--port", "0"} << 2 << "--port";
        QTest::newRow("rename unknown")
            << QStringList{"config", "rename", "Nope", "Other"} << 1 << "no configuration named";
        QTest::newRow("unknown config for a command")
            << QStringList{"identify", "--config", "Nope"} << 2 << "--config: no configuration named";
    }
    void refused() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const CliRun run = lumora(arguments);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // After any refused run the store still lists nothing, so no refused command leaves a
        // configuration behind.
        QCOMPARE(lumora({"config", "list"}).out, QString());
    }

    // A rename keeps the settings under the new name, refuses another configuration's name and the
    // store's name rules, and allows new capitals for the same configuration.
    void rename() {
        QCOMPARE(lumora({"config", "set", "Lab", "--baud", "9600"}).code, 0);
        QCOMPARE(lumora({"config", "set", "Van"}).code, 0);
        // The old name is looked up ignoring case, while the report names the configuration as it
        // was stored.
        CliRun run = lumora({"config", "rename", "lab", "Bench"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("Configuration \"Lab\" renamed to \"Bench\".\n"));
        QCOMPARE(names(lumora({"config", "list"})), QStringLiteral("Bench\nVan\n"));
        QVERIFY(lumora({"config", "show", "Bench"}).out.contains("baud: 9600\n"));

        // Another configuration's name is refused even when it differs only in capitals, with code
        // 2.
        run = lumora({"config", "rename", "Bench", "VAN"});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains("another configuration has this name"), qPrintable(run.err));
        run = lumora({"config", "rename", "Bench", "a/b"});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains("cannot contain"), qPrintable(run.err));
        QCOMPARE(lumora({"config", "rename", "Bench", "BENCH"}).code, 0);
        // The list then shows the new spelling.
        QCOMPARE(names(lumora({"config", "list"})), QStringLiteral("BENCH\nVan\n"));
    }

    // --config fills the connection from the stored configuration; options given still win.
    void configFillsConnection() {
        QCOMPARE(lumora({"config", "set", "Lab", "--port", "/dev/ttyS4", "--baud", "9600", "--parity", "odd",
                         "--data-bits", "7", "--stop-bits", "1.5", "--handshake", "xonxoff", "--termination",
                         "lf", "--read-timeout", "900"})
                     .code,
                 0);
        QCommandLineParser parser;
        parser.addOptions(ConnectionOptions::commandLineOptions());
        // The stored name is given in other capitals and the baud is given on the command line, so
        // only the baud comes from the options.
        QVERIFY(parser.parse({"lumora", "--config", "lab", "--baud", "4800"}));
        ConnectionOptions options;
        // An empty list back means no option was refused.
        QCOMPARE(ConnectionOptions::parse(parser, options, LNG_ENGLISH), QStringList());
        // A device path comes back as a text port; a port number comes back as a number, as in
        // readingWritesNothing.
        QCOMPARE(options.port, QVariant("/dev/ttyS4"));
        QCOMPARE(options.baud, 4800);
        // The stored odd parity arrives as 2, 1.5 stop bits as 2, xonxoff handshaking as 1 and lf
        // termination as 10.
        QCOMPARE(options.parity, 2);
        QCOMPARE(options.dataBits, 7);
        QCOMPARE(options.stopBits, 2);
        QCOMPARE(options.handshaking, std::optional<qint32>(1));
        QCOMPARE(options.termination, 10);
        QCOMPARE(options.readTimeout, 900);
    }

    // On a nearly full disk a change fails with the reason and leaves the settings file as it was.
    void fullDisk() {
        // Six configurations give the settings file some size to set the limit against.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(lumora({"config", "set", QStringLiteral("Config %1").arg(i)}).code, 0);
        const QByteArray before = contents(settingsFile());
        CliRun run;
        {
            // The limit is 100 bytes below the file's present size; where it cannot be put in
            // force the test is skipped.
            FileSizeLimit fullDisk(before.size() - 100);
            if (!fullDisk.active()) QSKIP("the file size limit cannot be set here");
            run = lumora({"config", "set", "Config 7", "--baud", "9600"});
            QCOMPARE(run.code, 1);
            // Reading needs no room.
            const CliRun list = lumora({"config", "list"});
            QCOMPARE(list.code, 0);
            // All six configurations are still listed.
            QCOMPARE(names(list).count('\n'), 6);
        }
        // These checks run after the inner block has ended and the limit object is destroyed.
        QVERIFY2(run.err.contains("could not be saved") && run.err.contains(settingsFile()),
                 qPrintable(run.err));
        // The file is byte for byte what it was before the refused change.
        QCOMPARE(contents(settingsFile()), before);
    }

    // Commands that only read write nothing, and a missing value reads as its default.
    void readingWritesNothing() {
        writeSettings(kLabOnlyBaud);
        // Taken before any command runs, so any write by the reading commands would show.
        const QByteArray before = contents(settingsFile());
        QCOMPARE(names(lumora({"config", "list"})), QStringLiteral("Lab\n"));
        const CliRun run = lumora({"config", "show", "lab"});
        // Everything but the baud is absent from the file and is shown with its default.
        QCOMPARE(run.out, QStringLiteral("name: Lab\nport: 1\nport-name: \nbaud: 9600\nparity: none\n"
                                         "data-bits: 8\nstop-bits: 1\nhandshake: none\ntermination: cr\n"
                                         "read-timeout: 5000\n"));
        QCommandLineParser parser;
        parser.addOptions(ConnectionOptions::commandLineOptions());
        QVERIFY(parser.parse({"lumora", "--config", "Lab"}));
        ConnectionOptions options;
        QCOMPARE(ConnectionOptions::parse(parser, options, LNG_ENGLISH), QStringList());
        // With no port name stored, the port comes back as the number 1.
        QCOMPARE(options.port, QVariant(1));
        QCOMPARE(options.dataBits, 8);
        QCOMPARE(options.stopBits, 1);
        QCOMPARE(options.termination, 13);
        QCOMPARE(options.readTimeout, 5000);
        QCOMPARE(contents(settingsFile()), before);
        // No other file appears in the settings folder, so reading created nothing next to the
        // user file.
        QCOMPARE(QDir(mSettings.path()).entryList(QDir::Files), QStringList{"HKEY_CURRENT_USER.ini"});
    }

    // A settings file saved by an editor that puts a byte-order mark first: the first change is stored
    // and reported as stored.
    void byteOrderMark() {
        // The mark bytes are put in front of the complete configuration.
        writeSettings("\xEF\xBB\xBF" + labComplete());
        const CliRun run = lumora({"config", "set", "Lab", "--parity", "even"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        // The change is stored on top of the existing values: baud is kept and parity changed.
        QVERIFY2(lumora({"config", "show", "Lab"}).out.contains("baud: 9600\nparity: even\n"), "");
    }

    // A store that cannot be read is named with the reason, not shown as empty.
    void unreadableStore_data() {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        // Each command is tried against both kinds of unreadable store.
        for (const bool folderIsAFile : {true, false}) {
            const char* problem = folderIsAFile ? "folder is a file: " : "file is a folder: ";
            QTest::addRow("%slist", problem) << folderIsAFile << QStringList{"config", "list"} << 1;
            QTest::addRow("%sshow", problem) << folderIsAFile << QStringList{"config", "show", "Lab"} << 1;
            QTest::addRow("%sset", problem) << folderIsAFile << QStringList{"config", "set", "Lab"} << 1;
            // A store that cannot be read for --config is a usage error of identify, so its code
            // is 2; the config actions end with 1.
            QTest::addRow("%s--config", problem)
                << folderIsAFile << QStringList{"identify", "--config", "Lab"} << 2;
        }
    }
    void unreadableStore() {
        QFETCH(bool, folderIsAFile);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QString path;
        if (folderIsAFile) {
            path = QDir(mSettings.path()).filePath("plain-file");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            // Points the settings folder at a plain file through the environment for the
            // in-process run that follows.
            qputenv("LUMORA_SETTINGS_DIR", path.toLocal8Bit());
        } else {
            // Creates a folder where the user settings file belongs, so the file's path names a
            // folder.
            QVERIFY(QDir().mkpath(settingsFile()));
        }
        const CliRun run = lumora(arguments);
        QCOMPARE(run.code, code);
        // The error names the settings file's path and says it cannot be read.
        QVERIFY2(run.err.contains(settingsFile()) && run.err.contains("cannot be read"), qPrintable(run.err));
    }

    // A name the store cannot use hides nothing else: it is named in a warning, and a change to
    // another configuration keeps every stored one as it was.
    void unusableStoredName() {
        // After Lab comes a configuration whose name is 300 characters long, which the store
        // cannot use.
        writeSettings(kLabOnlyBaud + "Tessaly%20GmbH\\Lumora\\DeviceConfig\\" + QByteArray(300, 'x') +
                      "\\Baud=dword:00002580\r\n");
        CliRun run = lumora({"config", "list"});
        QCOMPARE(run.code, 0);
        QCOMPARE(names(run), QStringLiteral("Lab\n"));
        // The long name is reported on standard error after a warning prefix, while the command
        // still succeeds.
        QVERIFY2(run.err.startsWith("warning: ") && run.err.contains(QString(300, 'x')), qPrintable(run.err));
        run = lumora({"config", "set", "Van", "--baud", "4800"});
        QCOMPARE(run.code, 0);
        QVERIFY(lumora({"config", "show", "Lab"}).out.contains("baud: 9600\n"));
        // The unusable entry is written back unchanged when Van is saved.
        QVERIFY(contents(settingsFile()).contains(QByteArray(300, 'x') + "\\Baud=dword:00002580"));
    }

    // Programs changing the configurations at the same time lose nothing that any of them kept.
    void parallelRunsLoseNothing() {
        // Six configurations are stored first, so the parallel runs also have to keep entries they
        // did not change.
        QStringList expected;
        for (int i = 1; i <= 6; ++i) {
            const QString name = QStringLiteral("Stored %1").arg(i);
            QCOMPARE(lumora({"config", "set", name}).code, 0);
            expected << name;
        }
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 1; i <= 10; ++i) {
            auto process = std::make_unique<QProcess>();
            // The number is padded to two digits, so text order and number order agree.
            const QString name = QStringLiteral("Parallel %1").arg(i, 2, 10, QLatin1Char('0'));
            expected << name;
            // Each run is a separate process of the built program, all started before any is
            // waited for.
            process->start(QStringLiteral(LUMORA_PATH), {"config", "set", name, "--baud", "9600"});
            runs.push_back(std::move(process));
        }
        // Changes of stored ones at the same time.
        for (int i = 1; i <= 2; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral(LUMORA_PATH),
                           {"config", "set", QStringLiteral("Stored %1").arg(i), "--parity", "odd"});
            runs.push_back(std::move(process));
        }
        for (auto& process : runs) {
            // Each run has 60 seconds to finish and must end with code 0 and nothing on standard
            // error.
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->exitCode(), 0);
            QCOMPARE(process->readAllStandardError(), QByteArray());
        }
        // Sorted ignoring case to match the order the list prints.
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(names(lumora({"config", "list"})), expected.join('\n') + '\n');
        // The concurrent parity change to Stored 2 is kept, and so is the baud of a new
        // configuration added in parallel.
        QVERIFY(lumora({"config", "show", "Stored 2"}).out.contains("parity: odd\n"));
        QVERIFY(lumora({"config", "show", "Parallel 07"}).out.contains("baud: 9600\n"));
    }

private:
    SettingsFolder mSettings;
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestConfigCommand)
#include "tst_configcommand.moc"
