// lumora update, run in-process against an HTTP server on the loopback interface and a simulated
// instrument.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "CAppConfig.h"
#include "CDriver.h"
#include "CRegistry.h"
#include "Cli.h"
#include "InProcessCli.h"
#include "LoopbackProxy.h"
#include "LoopbackServer.h"
#include "SettingsFolder.h"

namespace {

CliRun lumora(const QStringList& arguments) { return runLumora(arguments); }

// The update service's address as the installer stores it for the firmware update.
void storeUpdateAddress(const QString& url) {
    CRegistry registry;
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setBasePath(CAppConfig::GetBasePath() + "\\AddIns\\FirmwareUpdate");
    registry.SaveString({}, "LiveUpdateURL", url);
}

const QByteArray kOffer = LoopbackServer::reply(
    "0\r\nFirmware\r\nTitle=New firmware\r\nVersion=1.20\r\nDescription=Faster\r\nFileName=hrv.s19\r\n");

}  // namespace

class TestUpdateCommand : public QObject {
    Q_OBJECT

private slots:
    // Neither the machine's proxy variables nor its stored settings reach these runs.
    void initTestCase() {
        for (const char* name :
             {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
            qunsetenv(name);
    }
    // No address the user's own settings hold reaches a test.
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    // Without --url, check asks at the address the installation stored; --url still wins.
    void checkAtStoredAddress() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({kOffer});
        storeUpdateAddress(server.url("/stored"));
        CliRun run = lumora({"update", "check", "--simulation"});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.startsWith("new-firmware: yes\n"));
        run = lumora({"update", "check", "--simulation", "--url", server.url("/given")});
        QCOMPARE(run.code, 0);
        QCOMPARE(server.requests.size(), 2);
        QVERIFY2(server.requests[0].startsWith("GET /stored/default.asp?"), server.requests[0].constData());
        QVERIFY2(server.requests[1].startsWith("GET /given/default.asp?"), server.requests[1].constData());
    }

    void checkJson() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({kOffer});
        const CliRun run = lumora({"update", "check", "--simulation", "--json", "--url", server.url("/u")});
        QCOMPARE(run.code, 0);
        const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(object, QJsonObject({{"new-firmware", true},
                                      {"title", "New firmware"},
                                      {"version", "1.20"},
                                      {"description", "Faster"},
                                      {"file-name", "hrv.s19"}}));
    }

    void checkDescribesTheInstrument() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(
            {LoopbackServer::reply("0\r\nFirmware\r\nTitle=New firmware\r\nVersion=1.20\r\n"
                                   "Description=Faster\r\nFileName=hrv.s19\r\n")});
        const CliRun run =
            lumora({"update", "check", "--simulation", "--url", server.url("/lumora"), "--timeout", "30"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("new-firmware: yes\ntitle: New firmware\nversion: 1.20\n"
                                         "description: Faster\nfile-name: hrv.s19\n"));
        CDriver simulated;
        simulated.setSimulation(true);
        QCOMPARE(simulated.OpenPort(), qint32(OPS_OK));
        QString query =
            QStringLiteral("/lumora/default.asp?MOD=FRMW&DV=%1&DL=10000&LV=%2&SV=%3&SN=%4&CN=%5&MN=%6")
                .arg(simulated.GetDriverInfo(DRI_VERSION), simulated.GetLongVersion(),
                     simulated.GetShortVersion(), simulated.GetSerialNumber(), simulated.GetCompanyName(),
                     simulated.GetManufacturerName());
        const QString expected = "GET " + query.replace(' ', "%20") + " HTTP/1.1\r\n";
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].left(expected.size()), expected.toLatin1());
    }

    void checkFailures_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("no newer firmware") << LoopbackServer::reply("1") << "";
        QTest::newRow("server code 91") << LoopbackServer::reply("91") << "Invalid syntax";
        QTest::newRow("error page") << LoopbackServer::reply("x", "HTTP/1.1 500 Internal Server Error")
                                    << "500";
        QTest::newRow("HTML page") << LoopbackServer::reply("<html><body>Maintenance</body></html>")
                                   << "The update server's reply is not an update answer";
        QTest::newRow("empty reply") << LoopbackServer::reply("") << "the reply is empty";
    }
    void checkFailures() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({reply});
        const CliRun run = lumora({"update", "check", "--simulation", "--url", server.url("/u")});
        QCOMPARE(run.code, message.isEmpty() ? 0 : 1);
        if (message.isEmpty())
            QVERIFY(run.out.startsWith("new-firmware: no\n"));
        else
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void download() {
        const QByteArray body("S00600004844521B\r\nS9030000FC\r\n");
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(body)});
        QTemporaryDir dir;
        const QString file = dir.filePath("hrv.s19");
        const CliRun run =
            lumora({"update", "download", "--url", server.url("/files/hrv.s19"), "--output", file});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.err.endsWith("download: 100%\n"), qPrintable(run.err));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
    }

    void downloadFailures_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << QList<QByteArray>{LoopbackServer::reply("no", "HTTP/1.1 404 Not Found")}
                             << "404 Not Found";
        QTest::newRow("stalled") << QList<QByteArray>{} << "no reply from the update server within 1 s";
        QTest::newRow("stalled after the headers")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}
            << "the update server stalled: nothing arrived for 1 s after 3 bytes of its reply";
    }
    void downloadFailures() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, message);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces, LoopbackServer::Mode::Stall);
        QTemporaryDir dir;
        const QString file = dir.filePath("out");
        const CliRun run =
            lumora({"update", "download", "--url", server.url("/f"), "--output", file, "--timeout", "1"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(file));
    }

    void usage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no url, none stored") << QStringList{"update", "check", "--simulation"};
        QTest::newRow("not http") << QStringList{"update", "check", "--simulation", "--url", "ftp://x/y"};
        QTest::newRow("no output") << QStringList{"update", "download", "--url", "http://x/y"};
        QTest::newRow("no path") << QStringList{"update", "download", "--url", "http://x", "--output", "f"};
        QTest::newRow("bad timeout") << QStringList{"update",   "download", "--url",     "http://x/y",
                                                    "--output", "f",        "--timeout", "0"};
        QTest::newRow("no instrument") << QStringList{"update", "check", "--url", "http://x/y"};
        QTest::newRow("unknown action") << QStringList{"update", "install"};
        QTest::newRow("port too large")
            << QStringList{"update", "check", "--simulation", "--url", "http://x:99999"};
        QTest::newRow("port 0") << QStringList{"update",       "download", "--url",
                                               "http://x:0/y", "--output", "f"};
        QTest::newRow("proxy not http") << QStringList{"update",   "download", "--url",   "http://x/y",
                                                       "--output", "f",        "--proxy", "ftp://p:1"};
        QTest::newRow("proxy port") << QStringList{"update",   "download", "--url",   "http://x/y",
                                                   "--output", "f",        "--proxy", "http://p:65536"};
    }
    void usage() {
        QFETCH(QStringList, arguments);
        QCOMPARE(lumora(arguments).code, 2);
    }

    void impossiblePortNamed() {
        const CliRun run = lumora({"update", "download", "--url", "HTTP://x:99999/y", "--output", "f"});
        QCOMPARE(run.code, 2);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("--url: The address \"HTTP://x:99999/y\" cannot be used: its "
                                              "port \"99999\" is not a number from 1 to 65535.\n")),
            qPrintable(run.err));
    }

    // --proxy, else the stored setting, is the way to the server; here the only way, since the server's
    // host exists behind the proxy alone.
    void proxy_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("--proxy") << false;
        QTest::newRow("stored setting") << true;
    }
    void proxy() {
        QFETCH(bool, stored);
        const QByteArray body("S00600004844521B\r\nS9030000FC\r\n");
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(body)});
        LoopbackProxy proxy;
        QVERIFY(proxy.listen());
        QStringList arguments{"update", "download", "--url",
                              QStringLiteral("http://update.example:%1/hrv.s19").arg(server.port())};
        QTemporaryDir dir;
        arguments << "--output" << dir.filePath("hrv.s19");
        if (stored) {
            CRegistry registry;
            registry.setRootKey(HKEY_CURRENT_USER);
            registry.setBasePath(CAppConfig::GetBasePath());
            QVERIFY(registry.SaveString({}, QStringLiteral("Proxy"), proxy.url()));
        } else {
            arguments << "--proxy" << proxy.url();
        }
        const CliRun run = lumora(arguments);
        QCOMPARE(run.code, 0);
        QCOMPARE(proxy.requests,
                 QList<QByteArray>{QStringLiteral("GET http://update.example:%1/hrv.s19 HTTP/1.1")
                                       .arg(server.port())
                                       .toLatin1()});
    }

private:
    SettingsFolder mSettings;
};

QTEST_GUILESS_MAIN(TestUpdateCommand)
#include "tst_updatecommand.moc"
