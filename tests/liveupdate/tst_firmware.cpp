// The update client against an HTTP server on the loopback interface: the update check's request and
// reply codes, downloads with progress, and the replies that must fail.

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "Firmware.h"
#include "LoopbackServer.h"
#include "SmallDisk.h"
#include "VirtualClock.h"

namespace {

// Short, since a stalled server costs this long; every reply here arrives at once.
constexpr qint32 kTimeoutS = 1;
// For transfers that must succeed: long enough never to matter.
constexpr qint32 kGenerousS = 30;

DeviceInfoStruct device() {
    return {"2.2.68",   "10000", "Kavell HRV-2100+ Version 1.12", "HRV-F1 1.12", "352100101",
            "A&B GmbH", "Kavell"};
}

// Error events as "number description".
QStringList errors(const QSignalSpy& spy) {
    QStringList list;
    for (const QList<QVariant>& event : spy)
        list << QStringLiteral("%1 %2").arg(event[0].toInt()).arg(event[1].toString());
    return list;
}

QList<int> percents(const QSignalSpy& spy) {
    QList<int> list;
    for (const QList<QVariant>& event : spy) list << event[0].toInt();
    return list;
}

// A body that would confuse a client cutting at blank lines or stopping at zero bytes.
QByteArray binaryBody(int size) {
    QByteArray body;
    for (int i = 0; i < size; ++i) body += char((i * 37) % 256);
    body.replace(100, 6, QByteArray("\r\n\r\n\0\0", 6));
    return body;
}

}  // namespace

class TestFirmware : public QObject {
    Q_OBJECT

private slots:
    void defaultRemoteFile() {
        Firmware firmware;
        QCOMPARE(firmware.DefaultRemoteFile(), QStringLiteral("default.asp"));
        firmware.setDefaultRemoteFile("index.php");
        QCOMPARE(firmware.DefaultRemoteFile(), QStringLiteral("index.php"));
    }

    // Blanks become %20, nothing else is encoded; the request is the minimal HTTP/1.1 GET.
    void checkRequest() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("1")});
        Firmware firmware;
        bool fresh = true;
        FirmwareInfoStruct info{"stale", "stale", "stale", "stale"};
        QCOMPARE(firmware.CheckForUpdate(server.url("/lumora"), device(), fresh, info, 0, kGenerousS),
                 QVariant(true));
        QVERIFY(!fresh);
        QCOMPARE(info.Title, QString());
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0],
                 "GET /lumora/default.asp?MOD=FRMW&DV=2.2.68&DL=10000&LV=Kavell%20HRV-2100+%20Version%201.12"
                 "&SV=HRV-F1%201.12&SN=352100101&CN=A&B%20GmbH&MN=Kavell HTTP/1.1\r\n"
                 "Host: 127.0.0.1:" +
                     QByteArray::number(server.port()) + "\r\nAccept: */*\r\nConnection: Close\r\n\r\n");
    }

    void checkReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("newFirmware");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("error");
        const QStringList none{"", "", "", ""};
        QTest::newRow("no newer firmware") << QByteArray("1\r\n") << true << false << none << "";
        QTest::newRow("blank before the code") << QByteArray(" 1") << true << false << none << "";
        QTest::newRow("new firmware")
            << QByteArray(
                   "0\r\n[Firmware]\r\nTitle= HRV 2100+ firmware \r\nVersion=2.10\r\n"
                   "Description=Faster download = fewer waits\r\n"
                   "FileName=hrv2100_210.s19\r\n")
            << true << true
            << QStringList{"HRV 2100+ firmware", "2.10", "Faster download = fewer waits", "hrv2100_210.s19"}
            << "";
        QTest::newRow("keys in any capitals")
            << QByteArray("0\r\nFIRMWARE\r\ntitle=T\r\nVERSION=V\r\ndescription=\r\nfILEnAME=F\r\n") << true
            << true << QStringList{"T", "V", "", "F"} << "";
        QTest::newRow("lines ending in LF only")
            << QByteArray("0\nFirmware\nTitle=T\nVersion=V\nDescription=D\nFileName=F\n") << true << true
            << QStringList{"T", "V", "D", "F"} << "";
        // What script pages print before the code is no part of it.
        QTest::newRow("CR LF before the code") << QByteArray("\r\n1") << true << false << none << "";
        QTest::newRow("blank lines before the code")
            << QByteArray("\r\n\r\n \r\n0\r\nFirmware\r\nTitle=T\r\nVersion=V\r\nDescription=D\r\nFileName=F")
            << true << true << QStringList{"T", "V", "D", "F"} << "";
        QTest::newRow("byte-order mark before the code") << QByteArray(
                                                                "\xEF\xBB\xBF"
                                                                "1\r\n")
                                                         << true << false << none << "";
        // A key is the start of a line; the same word inside another line is not it.
        QTest::newRow("key words inside values")
            << QByteArray(
                   "0\r\nFirmware\r\nTitle=Version 3, FileName fixed\r\nDescription=New Title=x\r\n"
                   "Version=3.00\r\nFileName=f.s19\r\n")
            << true << true << QStringList{"Version 3, FileName fixed", "3.00", "New Title=x", "f.s19"} << "";
        // Replies that are no answer must not read as new firmware.
        const QString invalid =
            QStringLiteral("-2147221397 The update server's reply is not an update answer: ");
        QTest::newRow("empty body, Content-Length: 0")
            << QByteArray() << false << false << none << invalid + "the reply is empty.";
        QTest::newRow("blank lines only")
            << QByteArray("\r\n\r\n") << false << false << none << invalid + "the reply is empty.";
        QTest::newRow("HTML page")
            << QByteArray(
                   "<!DOCTYPE html>\n<html><head><title>Firmware</title></head><body>Version=2</body></html>")
            << false << false << none << invalid + "it begins \"<!DOCTYPE html>\" instead of an answer code.";
        QTest::newRow("new firmware without section")
            << QByteArray("0") << false << false << none
            << invalid + "the offer of new firmware has no \"Firmware\" section.";
        QTest::newRow("new firmware without its keys")
            << QByteArray("0\r\nFirmware\r\nTitle=T\r\nVersion=V\r\n") << false << false << none
            << invalid + "the offer of new firmware lacks Description, FileName.";
        QTest::newRow("sign without a number") << QByteArray("-x") << false << false << none
                                               << invalid + "it begins \"-x\" instead of an answer code.";
        QTest::newRow("91") << QByteArray("91\r\n") << false << false << none << "-2147221413 Invalid syntax";
        QTest::newRow("92") << QByteArray("92") << false << false << none
                            << "-2147221412 Can't open recordset";
        QTest::newRow("other code") << QByteArray("7") << false << false << none << "-2147221405 ASP Error";
        QTest::newRow("negative code")
            << QByteArray("-1") << false << false << none << "-2147221405 ASP Error";
    }
    void checkReplies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, answered);
        QFETCH(bool, newFirmware);
        QFETCH(QStringList, fields);
        QFETCH(QString, error);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(body)});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        bool fresh = !newFirmware;
        FirmwareInfoStruct info;
        const QVariant result =
            firmware.CheckForUpdate(server.url("/u"), device(), fresh, info, 0, kGenerousS);
        QCOMPARE(result.isValid(), answered);
        if (answered) QCOMPARE(result, QVariant(true));
        QCOMPARE(fresh, newFirmware);
        QCOMPARE((QStringList{info.Title, info.Version, info.Description, info.FileName}), fields);
        QCOMPARE(errors(errorSpy), error.isEmpty() ? QStringList() : QStringList{error});
    }

    // An error page must not read as "new firmware available".
    void checkAgainstErrorPage() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("<html>0 results</html>", "HTTP/1.1 404 Not Found")});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        bool fresh = true;
        FirmwareInfoStruct info;
        QVERIFY(!firmware.CheckForUpdate(server.url("/u"), device(), fresh, info, 0, kGenerousS).isValid());
        QVERIFY(!fresh);
        QCOMPARE(errors(errorSpy),
                 QStringList{"-2147221404 The server answered \"HTTP/1.1 404 Not Found\"."});
    }

    // Each piece arrives after the previous progress event, so every step is seen: 5 to 95 once each,
    // counted over headers and body, and 100 only once the file is saved.
    void progressAndByteExactFile() {
        const QByteArray body = binaryBody(4000);
        const QByteArray whole = LoopbackServer::reply(body);
        const qsizetype contentLength = body.size();
        QList<QByteArray> pieces;
        qsizetype sent = 0;
        for (int percent = 5; percent < 100; percent += 5) {
            const qsizetype upTo = contentLength * percent / 100;
            pieces << whole.mid(sent, upTo - sent);
            sent = upTo;
        }
        pieces << whole.mid(sent);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces, LoopbackServer::Mode::SendOnDemand);
        Firmware firmware;
        connect(&firmware, &Firmware::DownloadProgress, &server, [&server](qint16 percent) {
            if (percent < 100) server.sendNext();
        });
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QTemporaryDir dir;
        const QString file = dir.filePath("firmware.s19");
        QVERIFY(firmware.Download(server.url("/files/firmware.s19"), file, nullptr, 0, kGenerousS));
        QList<int> expected;
        for (int percent = 5; percent <= 100; percent += 5) expected << percent;
        QCOMPARE(percents(progress), expected);
        QCOMPARE(errors(errorSpy), QStringList());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
        QVERIFY(server.requests[0].startsWith("GET /files/firmware.s19 HTTP/1.1\r\n"));
    }

    // Into memory: no 100, since nothing is saved.
    void downloadIntoMemory() {
        const QByteArray body = binaryBody(300);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(body)});
        Firmware firmware;
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QByteArray data;
        QVERIFY(firmware.Download(server.url("/x"), {}, &data, 0, kGenerousS));
        QCOMPARE(data, body);
        QVERIFY(!percents(progress).contains(100));
    }

    void deliveredReplies_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("zero content length")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"} << QByteArray();
        QTest::newRow("chunked")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nS0030",
                                 "\r\n3;x=1\r\nABC\r\n", "0\r\nTrailer: t\r\n\r\n"}
            << QByteArray("S0030ABC");
        QTest::newRow("length from the close")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\nline 1\r\n\r\nline 3"}
            << QByteArray("line 1\r\n\r\nline 3");
        QTest::newRow("more than announced")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"} << QByteArray("abc");
    }
    void deliveredReplies() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces);
        Firmware firmware;
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data = "stale";
        QVERIFY(firmware.Download(server.url("/x"), {}, &data, 0, kGenerousS));
        QCOMPARE(data, body);
        QCOMPARE(errors(errorSpy), QStringList());
        QCOMPARE(percents(progress), QList<int>());
    }

    void failedReplies_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("error");
        QTest::newRow("404") << QList<QByteArray>{LoopbackServer::reply("missing", "HTTP/1.1 404 Not Found")}
                             << int(Firmware::ERR_HTTP_STATUS);
        QTest::newRow("redirect")
            << QList<QByteArray>{"HTTP/1.1 302 Found\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n"}
            << int(Firmware::ERR_HTTP_STATUS);
        QTest::newRow("no http reply") << QList<QByteArray>{"1"} << int(Firmware::ERR_BAD_REPLY);
        QTest::newRow("nothing at all") << QList<QByteArray>{} << int(Firmware::ERR_BAD_REPLY);
        QTest::newRow("shorter than announced")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"}
            << int(Firmware::ERR_BAD_REPLY);
        const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("last chunk missing")
            << QList<QByteArray>{chunkedHead + "5\r\nhello\r\n"} << int(Firmware::ERR_BAD_REPLY);
        QTest::newRow("damaged chunk")
            << QList<QByteArray>{chunkedHead + "2\r\nhello\r\n0\r\n\r\n"} << int(Firmware::ERR_BAD_REPLY);
        QTest::newRow("compressed")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx"}
            << int(Firmware::ERR_BAD_REPLY);
        QTest::newRow("announced too large")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\n"}
            << int(Firmware::ERR_TOO_LARGE);
        QTest::newRow("sent too large")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n", QByteArray(Firmware::kMaxReplyBytes, 'x')}
            << int(Firmware::ERR_TOO_LARGE);
    }
    void failedReplies() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, error);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces);
        Firmware firmware;
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QTemporaryDir dir;
        const QString file = dir.filePath("out.bin");
        QVERIFY(!firmware.Download(server.url("/x"), file, nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), error);
        QVERIFY(!QFile::exists(file));
        QVERIFY(!percents(progress).contains(100));
    }

    // Silence longer than the time-out ends the download with false and no event.
    void stalledServer_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("no reply") << QList<QByteArray>{};
        QTest::newRow("half a reply")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"};
    }
    void stalledServer() {
        QFETCH(QList<QByteArray>, pieces);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces, LoopbackServer::Mode::Stall);
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data;
        QVERIFY(!firmware.Download(server.url("/x"), {}, &data, 0, kTimeoutS));
        QCOMPARE(errors(errorSpy), QStringList());
        QCOMPARE(server.requests.size(), 1);
    }

    // The silence is measured on the client's clock: a minute of virtual silence ends the download, and
    // no less does.
    void stalledServerOnVirtualTime() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, LoopbackServer::Mode::Stall);
        auto clock = std::make_shared<VirtualClock>();
        qint64 arrival = -1;
        clock->onPump = [&] {
            QCoreApplication::processEvents();
            // Virtual time stands still until the request has reached the server.
            if (server.requests.isEmpty())
                clock->advance(-20);
            else if (arrival < 0)
                arrival = clock->elapsedMs();
        };
        Firmware firmware(clock);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data;
        QVERIFY(!firmware.Download(server.url("/x"), {}, &data, 0, 60));
        QCOMPARE(errors(errorSpy), QStringList());
        QVERIFY(arrival >= 0);
        QVERIFY2(clock->elapsedMs() - arrival >= 60000 && clock->elapsedMs() - arrival <= 65000,
                 qPrintable(QString::number(clock->elapsedMs() - arrival)));
    }

    void connectionRefused() {
        quint16 freePort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            freePort = probe.serverPort();
        }
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(QStringLiteral("http://127.0.0.1:%1/x").arg(freePort), {}, nullptr, 0,
                                   kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), int(QAbstractSocket::ConnectionRefusedError));
    }

    // Addresses without a path are refused before connecting; a scheme in capitals is not one.
    void unusableAddresses() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("1")});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download({}, {}, nullptr, 0, kGenerousS));
        QVERIFY(!firmware.Download(server.url({}), {}, nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 0);
        QVERIFY(
            !firmware.Download(server.url("/x").replace("http://", "HTTP://"), {}, nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(server.requests.size(), 0);
    }

    // The port argument counts when the address names none.
    void portArgument() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("ok")});
        Firmware firmware;
        QByteArray data;
        QVERIFY(firmware.Download("http://127.0.0.1/x", {}, &data, server.port(), kGenerousS));
        QCOMPARE(data, QByteArray("ok"));
        QVERIFY(server.requests[0].contains("\r\nHost: 127.0.0.1\r\n"));
    }

    // A read-only file is replaced; a destination that cannot be written fails without 100.
    void destinationFiles() {
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("new")});
        QTemporaryDir dir;
        const QString file = dir.filePath("f.bin");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        Firmware firmware;
        QVERIFY(firmware.Download(server.url("/x"), file, nullptr, 0, kGenerousS));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("new"));

        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(server.url("/x"), dir.path(), nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), int(Firmware::ERR_FILE));
        QVERIFY(!percents(progress).contains(100));
    }

    // A download that does not fit on the disk fails and leaves the earlier file as it was, not cut off.
    void fullDiskKeepsTheEarlierFile() {
        SmallDisk disk;
        if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(binaryBody(12000))});
        const QString file = disk.filePath("f.a20");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        QVERIFY(disk.fill());
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(server.url("/x"), file, nullptr, 0, kGenerousS));
        QCOMPARE(errors(errorSpy),
                 QStringList{QStringLiteral("%1 Cannot write \"%2\": No space left on device")
                                 .arg(int(Firmware::ERR_FILE))
                                 .arg(file)});
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("old contents"));
    }

    // A handler that starts another download while one runs is turned away; the first completes.
    void oneDownloadAtATime() {
        const QByteArray body(1000, 'b');
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(body).left(600), LoopbackServer::reply(body).mid(600)},
                        LoopbackServer::Mode::SendOnDemand);
        Firmware firmware;
        bool nested = true;
        connect(&firmware, &Firmware::DownloadProgress, &firmware, [&](qint16) {
            nested = firmware.Download(server.url("/other"), {}, nullptr, 0, kGenerousS);
            server.sendNext();
        });
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data;
        QVERIFY(firmware.Download(server.url("/x"), {}, &data, 0, kGenerousS));
        QCOMPARE(data, body);
        QVERIFY(!nested);
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), int(Firmware::ERR_BUSY));
    }

    void https() {
        if (!QSslSocket::supportsSsl()) {
            Firmware firmware;
            QSignalSpy errorSpy(&firmware, &Firmware::Error);
            QVERIFY(!firmware.Download("https://127.0.0.1/x", {}, nullptr, 0, kTimeoutS));
            QCOMPARE(errorSpy.size(), 1);
            QCOMPARE(errorSpy[0][0].toInt(), int(Firmware::ERR_TLS));
            return;
        }
        QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
        serverTls.setLocalCertificate(
            QSslCertificate::fromPath(QStringLiteral(TEST_DATA_DIR "/server.pem")).value(0));
        QFile keyFile(QStringLiteral(TEST_DATA_DIR "/server.key"));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        serverTls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
        QVERIFY(!serverTls.localCertificate().isNull());
        QVERIFY(!serverTls.privateKey().isNull());
        LoopbackServer server(serverTls);
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("secret firmware")});

        // Not trusted yet: the client refuses the server.
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(server.url("/x"), {}, nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), int(QAbstractSocket::SslHandshakeFailedError));

        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = original;
        trusting.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TEST_DATA_DIR "/ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
        QByteArray data;
        const bool fetched = firmware.Download(server.url("/x"), {}, &data, 0, kGenerousS);
        QSslConfiguration::setDefaultConfiguration(original);
        QVERIFY(fetched);
        QCOMPARE(data, QByteArray("secret firmware"));
        QVERIFY(server.requests.last().startsWith("GET /x HTTP/1.1\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
