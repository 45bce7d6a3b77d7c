// lumora config and --config, run in-process on a temporary settings folder.

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTest>

#include "SettingsFolder.h"
#include "Cli.h"
#include "InProcessCli.h"
#include "ConnectionOptions.h"

namespace {

CliRun lumora(const QStringList& arguments) { return runLumora(arguments); }

}  // namespace

class TestConfigCommand : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    void setShowListDelete() {
        QCOMPARE(lumora({"config", "list"}).out, QString());
        CliRun run = lumora({"config", "set", "Lab bench", "--port", "/dev/ttyUSB0", "--baud", "9600",
                          "--stop-bits", "1.5", "--handshake", "hardware", "--termination", "lf"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QString());
        run = lumora({"config", "show", "LAB BENCH"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral(
                              "name: Lab bench\nport: 1\nport-name: /dev/ttyUSB0\nbaud: 9600\nparity: none\n"
                              "data-bits: 8\nstop-bits: 2\nhandshake: hardware\ntermination: lf\n"
                              "read-timeout: 5000\n"));

        // Changing one setting keeps the others; a port number replaces the device path.
        QCOMPARE(lumora({"config", "set", "lab bench", "--port", "3", "--parity", "even"}).code, 0);
        run = lumora({"config", "show", "Lab bench"});
        QVERIFY2(run.out.contains("port: 3\nport-name: \nbaud: 9600\nparity: even\n"), qPrintable(run.out));

        QCOMPARE(lumora({"config", "set", "Van"}).code, 0);
        QCOMPARE(lumora({"config", "list"}).out, QStringLiteral("Lab bench\nVan\n"));
        QCOMPARE(lumora({"config", "delete", "lab bench"}).code, 0);
        QCOMPARE(lumora({"config", "list"}).out, QStringLiteral("Van\n"));
    }

    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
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
        QTest::newRow("no action") << QStringList{"config"} << 2 << "usage";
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
        QCOMPARE(lumora({"config", "list"}).out, QString());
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
        QVERIFY(parser.parse({"lumora", "--config", "lab", "--baud", "4800"}));
        ConnectionOptions options;
        QCOMPARE(ConnectionOptions::parse(parser, options), std::nullopt);
        QCOMPARE(options.port, QVariant("/dev/ttyS4"));
        QCOMPARE(options.baud, 4800);
        QCOMPARE(options.parity, 2);
        QCOMPARE(options.dataBits, 7);
        QCOMPARE(options.stopBits, 2);
        QCOMPARE(options.handshaking, std::optional<qint32>(1));
        QCOMPARE(options.termination, 10);
        QCOMPARE(options.readTimeout, 900);
    }

private:
    SettingsFolder mSettings;
};

QTEST_GUILESS_MAIN(TestConfigCommand)
#include "tst_configcommand.moc"
