// The update client against an HTTP server on the loopback interface: the update check's request and
// reply codes, downloads with progress, and the replies that must fail.


#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "Compressed.h"
#include "Firmware.h"
#include "FirmwareFixture.h"
#include "LoopbackProxy.h"
#include "LoopbackServer.h"
#include "SmallDisk.h"
#include "VirtualClock.h"

namespace {

// Short, since a stalled server costs this long; every reply here arrives at once.
constexpr qint32 kTimeoutS = 1;
// For transfers that must succeed: long enough never to matter.
constexpr qint32 kGenerousS = 30;

// Gives the same device fields to every check. checkRequest expects them in the query in this
// order, as DV, DL, LV, SV, SN, CN and MN, with each blank turned into %20 and '&' and '+' left
// unencoded.
DeviceInfoStruct device() {
    return {"2.2.68",   "10000", "Kavell HRV-2100+ Version 1.12", "HRV-F1 1.12", "352100101",
            "A&B GmbH", "Kavell"};
}

// Error events as "number description".
QStringList errors(const QSignalSpy& spy) {
    // Each Error event has the number as argument 0 and the text as argument 1. Comparing the
    // whole list checks both the count and the wording in one QCOMPARE. A spy with no events gives
    // an empty list.
    QStringList list;
    for (const QList<QVariant>& event : spy)
        list << QStringLiteral("%1 %2").arg(event[0].toInt()).arg(event[1].toString());
    return list;
}

// Keeps only the percent argument of each DownloadProgress event, in emit order, so tests can
// check the exact sequence or whether 100 appeared.
QList<int> percents(const QSignalSpy& spy) {
    QList<int> list;
    for (const QList<QVariant>& event : spy) list << event[0].toInt();
    return list;
}

// A body that would confuse a client cutting at blank lines or stopping at zero bytes.
QByteArray binaryBody(int size) {
    // Byte i is (i * 37) % 256. Since 37 is odd, every run of 256 bytes holds each byte value
    // once, zero bytes included. The explicit length 6 keeps the two NULs in the replacement at
    // offset 100. Every size used here is 300 or more, so that offset lies inside the body.
    QByteArray body;
    for (int i = 0; i < size; ++i) body += char((i * 37) % 256);
    body.replace(100, 6, QByteArray("\r\n\r\n\0\0", 6));
    return body;
}

// Builds the same bytes on each call, so firmwareFiles can compare a saved file against a fresh
// call. Its rows expect a ".a20" download of these bytes to count as a file that shows its own
// end.
QByteArray sRecordFile() { return FirmwareFixture::sRecords(FirmwareFixture::image("HRV-F1 1.12", 0x43FF)); }

// Gives only the header line, without its line ending. Callers append "\r\n" or "\n" themselves,
// which lets the folded-header row use LF-only endings.
QByteArray contentLength(const QByteArray& body) {
    return "Content-Length: " + QByteArray::number(body.size());
}

// Takes the first certificate in server.pem (value(0) yields a null certificate if there is none)
// and reads the key as an elliptic-curve key. If the key file cannot be opened, the configuration
// carries no key at all.
QSslConfiguration tlsServer() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(QStringLiteral(TEST_DATA_DIR "/server.pem")).value(0));
    QFile keyFile(QStringLiteral(TEST_DATA_DIR "/server.key"));
    if (keyFile.open(QIODevice::ReadOnly)) tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    return tls;
}

// Trusts the test authority until the guard goes.
auto trustTestAuthority() {
    // Copies the default configuration before changing it, so the guard can put back exactly what
    // was there. The caller must keep the guard in a named variable: a temporary would run the
    // restore at the end of its own statement, before the client connects.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TEST_DATA_DIR "/ca.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
    return qScopeGuard([original] { QSslConfiguration::setDefaultConfiguration(original); });
}

// A proxy variable for as long as the guard lives.
auto environment(const char* name, const QString& value) {
    // The guard unsets the variable instead of restoring an earlier value. That loses nothing,
    // because initTestCase has already removed every proxy variable. The name pointer is captured,
    // so it must outlive the guard; the string literals used here do.
    qputenv(name, value.toUtf8());
    return qScopeGuard([name] { qunsetenv(name); });
}

// Asks the system for a free loopback port and closes the probe on return. While nothing else
// takes the port, connections to it are refused, which makes it both an unreachable proxy and a
// target for refused connections.
quint16 deadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

}  // namespace

// A Qt Test class: each private slot is one test, and each slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
class TestFirmware : public QObject {
    Q_OBJECT

private slots:
    // The machine's own proxy settings must not reach the loopback servers.
    void initTestCase() {
        // Runs once before any test. Both spellings are removed because either may be read, and
        // the environment helper's guards depend on these variables being absent to begin with.
        for (const char* name :
             {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
            qunsetenv(name);
    }

    // checkRequest relies on the default name "default.asp" being appended to the check's path.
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
        // A body of "1" is the answer code for no newer firmware, as the checkReplies rows show.
        server.setReply({LoopbackServer::reply("1")});
        Firmware firmware;
        // Both outputs start with values the check must overwrite. fresh turns false and the stale
        // title becomes empty, proving the call writes both even when no firmware is offered.
        bool fresh = true;
        FirmwareInfoStruct info{"stale", "stale", "stale", "stale"};
        // Passing 0 as the port leaves the one in the address in force; portArgument shows when
        // the argument counts.
        QCOMPARE(firmware.CheckForUpdate(server.url("/lumora"), device(), fresh, info, 0, kGenerousS),
                 QVariant(true));
        QVERIFY(!fresh);
        QCOMPARE(info.Title, QString());
        // Exactly one request: an answered check is never repeated.
        QCOMPARE(server.requests.size(), 1);
        // The network library adds headers of its own (language, agent, codings) after these.
        const QByteArray request =
            "GET /lumora/default.asp?MOD=FRMW&DV=2.2.68&DL=10000&LV=Kavell%20HRV-2100+%20Version%201.12"
            "&SV=HRV-F1%201.12&SN=352100101&CN=A&B%20GmbH&MN=Kavell HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
            QByteArray::number(server.port()) + "\r\nAccept: */*\r\nConnection: Close\r\n";
        // Only the prefix is compared, since the library appends headers. The path is the URL's
        // path, then "/", then the default remote file, then the query.
        QCOMPARE(server.requests[0].left(request.size()), request);
    }

    void checkReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("newFirmware");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("error");
        // Four empty fields are what info holds whenever no firmware is offered or the reply is
        // refused.
        const QStringList none{"", "", "", ""};
        // Answer code 1 means no newer firmware. Surrounding CR LF and a leading blank are
        // tolerated.
        QTest::newRow("no newer firmware") << QByteArray("1\r\n") << true << false << none << "";
        QTest::newRow("blank before the code") << QByteArray(" 1") << true << false << none << "";
        // Values lose their outer blanks, and a line splits at its first '=' only, so "fewer
        // waits" survives inside the description.
        QTest::newRow("new firmware")
            << QByteArray(
                   "0\r\n[Firmware]\r\nTitle= HRV 2100+ firmware \r\nVersion=2.10\r\n"
                   "Description=Faster download = fewer waits\r\n"
                   "FileName=hrv2100_210.s19\r\n")
            << true << true
            << QStringList{"HRV 2100+ firmware", "2.10", "Faster download = fewer waits", "hrv2100_210.s19"}
            << "";
        // Key and section names match in any case, the section may stand without brackets, and an
        // empty value still counts as present.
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
        // Both an empty body and one of blank lines only read as empty.
        QTest::newRow("empty body, Content-Length: 0")
            << QByteArray() << false << false << none << invalid + "the reply is empty.";
        QTest::newRow("blank lines only")
            << QByteArray("\r\n\r\n") << false << false << none << invalid + "the reply is empty.";
        // The message quotes the reply's first line, so the user can see what the server sent
        // instead of a code.
        QTest::newRow("HTML page")
            << QByteArray(
                   "<!DOCTYPE html>\n<html><head><title>Firmware</title></head><body>Version=2</body></html>")
            << false << false << none << invalid + "it begins \"<!DOCTYPE html>\" instead of an answer code.";
        // Code 0 alone offers firmware without describing it, so the reply is refused.
        QTest::newRow("new firmware without section")
            << QByteArray("0") << false << false << none
            << invalid + "the offer of new firmware has no \"Firmware\" section.";
        // The missing keys are listed in the order Title, Version, Description, FileName: here
        // "Description, FileName".
        QTest::newRow("new firmware without its keys")
            << QByteArray("0\r\nFirmware\r\nTitle=T\r\nVersion=V\r\n") << false << false << none
            << invalid + "the offer of new firmware lacks Description, FileName.";
        QTest::newRow("sign without a number") << QByteArray("-x") << false << false << none
                                               << invalid + "it begins \"-x\" instead of an answer code.";
        // Codes 91 and 92 have messages of their own. Any other code, negative ones included, gets
        // the common message.
        QTest::newRow("91") << QByteArray("91\r\n") << false << false << none << "-2147221413 Invalid syntax";
        QTest::newRow("92") << QByteArray("92") << false << false << none
                            << "-2147221412 Can't open recordset";
        QTest::newRow("other code") << QByteArray("7") << false << false << none << "-2147221405 ASP Error";
        QTest::newRow("negative code")
            << QByteArray("-1") << false << false << none << "-2147221405 ASP Error";
    }
    // Runs one checkReplies_data row against its own server. It checks the result's validity, the
    // fresh flag, the four fields and the Error events.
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
        // fresh starts at the opposite of what the row expects, so a call that never writes it
        // fails the comparison.
        bool fresh = !newFirmware;
        FirmwareInfoStruct info;
        const QVariant result =
            firmware.CheckForUpdate(server.url("/u"), device(), fresh, info, 0, kGenerousS);
        // A refused reply returns an invalid QVariant; an answered one returns true.
        QCOMPARE(result.isValid(), answered);
        if (answered) QCOMPARE(result, QVariant(true));
        QCOMPARE(fresh, newFirmware);
        QCOMPARE((QStringList{info.Title, info.Version, info.Description, info.FileName}), fields);
        // Each row expects either no Error event or exactly one, carrying the row's text.
        QCOMPARE(errors(errorSpy), error.isEmpty() ? QStringList() : QStringList{error});
    }

    // An error page must not read as "new firmware available".
    void checkAgainstErrorPage() {
        // The page contains "0", which would read as the code for new firmware if the status line
        // were ignored. The 404 must win.
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("<html>0 results</html>", "HTTP/1.1 404 Not Found")});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        bool fresh = true;
        FirmwareInfoStruct info;
        QVERIFY(!firmware.CheckForUpdate(server.url("/u"), device(), fresh, info, 0, kGenerousS).isValid());
        // fresh started true, so this proves a refused check clears it.
        QVERIFY(!fresh);
        QCOMPARE(errors(errorSpy),
                 QStringList{"-2147221404 The server answered \"HTTP/1.1 404 Not Found\"."});
    }

    // Each piece arrives after the previous progress event, so every step is seen: 5 to 95 once each,
    // counted over the body alone, and 100 only once the file is saved.
    void progressAndByteExactFile() {
        // The reply is cut at 5 %, 10 % … 95 % of the body, counted after the header. For example,
        // the first piece ends at head + 4000 * 5 / 100 = head + 200, so it holds the whole header
        // and 200 body bytes. The final mid() adds a twentieth piece holding the last 200 bytes.
        const QByteArray body = binaryBody(4000);
        const QByteArray whole = LoopbackServer::reply(body);
        const qsizetype head = whole.size() - body.size();
        QList<QByteArray> pieces;
        qsizetype sent = 0;
        for (int percent = 5; percent < 100; percent += 5) {
            const qsizetype upTo = head + body.size() * percent / 100;
            pieces << whole.mid(sent, upTo - sent);
            sent = upTo;
        }
        pieces << whole.mid(sent);
        LoopbackServer server;
        QVERIFY(server.listen());
        // In SendOnDemand mode the first piece goes out at once, and each further piece waits for
        // sendNext.
        server.setReply(pieces, LoopbackServer::Mode::SendOnDemand);
        Firmware firmware;
        // Each progress event below 100 releases the next piece, so the last one goes out at 95.
        // Download must run the event loop while it waits, because the server lives on the same
        // thread.
        connect(&firmware, &Firmware::DownloadProgress, &server, [&server](qint16 percent) {
            if (percent < 100) server.sendNext();
        });
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QTemporaryDir dir;
        const QString file = dir.filePath("firmware.s19");
        QVERIFY(firmware.Download(server.url("/files/firmware.s19"), file, nullptr, 0, kGenerousS));
        QList<int> expected;
        // Expects twenty values, 5 through 100. The 100 comes only after the file is saved.
        for (int percent = 5; percent <= 100; percent += 5) expected << percent;
        QCOMPARE(percents(progress), expected);
        QCOMPARE(errors(errorSpy), QStringList());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
        // A download's request line carries the path alone, with no query of device fields.
        QVERIFY(server.requests[0].startsWith("GET /files/firmware.s19 HTTP/1.1\r\n"));
    }

    // Into memory: no 100, since nothing is saved.
    void downloadIntoMemory() {
        // With no file name and a data pointer, the body goes into memory. The test asserts only
        // that 100 is absent, not which other percentages appear.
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

    // Replies that must be delivered, each with the exact body expected.
    void deliveredReplies_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("zero content length")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"} << QByteArray();
        // Chunk sizes are hex. The ";x=1" extension and the trailer are ignored. The first chunk's
        // closing CR LF arrives in the next piece, so chunk parsing must span reads.
        QTest::newRow("chunked")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nS0030",
                                 "\r\n3;x=1\r\nABC\r\n", "0\r\nTrailer: t\r\n\r\n"}
            << QByteArray("S0030ABC");
        // With neither a length nor chunking, the body runs to the close, and a blank line inside
        // it is kept.
        QTest::newRow("length from the close")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\nline 1\r\n\r\nline 3"}
            << QByteArray("line 1\r\n\r\nline 3");
        // Bytes beyond the announced length are dropped: "abcdef" yields "abc".
        QTest::newRow("more than announced")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"} << QByteArray("abc");
    }
    // Runs one deliveredReplies_data row, downloading into memory and comparing the delivered
    // body.
    void deliveredReplies() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, body);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces);
        Firmware firmware;
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        // The buffer starts non-empty, so the zero-length row proves the download clears it.
        QByteArray data = "stale";
        QVERIFY(firmware.Download(server.url("/x"), {}, &data, 0, kGenerousS));
        QCOMPARE(data, body);
        QCOMPARE(errors(errorSpy), QStringList());
        // None of these replies may raise a progress event.
        QCOMPARE(percents(progress), QList<int>());
    }

    // Replies that must make a download fail, each paired with the error number expected.
    void failedReplies_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("error");
        QTest::newRow("404") << QList<QByteArray>{LoopbackServer::reply("missing", "HTTP/1.1 404 Not Found")}
                             << int(Firmware::ERR_HTTP_STATUS);
        QTest::newRow("redirect")
            << QList<QByteArray>{"HTTP/1.1 302 Found\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n"}
            << int(Firmware::ERR_HTTP_STATUS);
        // "1" is neither a status line nor headers, so it is a bad reply, not a body.
        QTest::newRow("no http reply") << QList<QByteArray>{"1"} << int(Firmware::ERR_BAD_REPLY);
        // Empty pieces: the connection closes without a single byte.
        QTest::newRow("nothing at all") << QList<QByteArray>{} << int(Firmware::ERR_BAD_REPLY);
        // Only 9 of the 100 announced bytes arrive before the close.
        QTest::newRow("shorter than announced")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"}
            << int(Firmware::ERR_BAD_REPLY);
        const QByteArray chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // The connection closes before the zero-size chunk that ends the body.
        QTest::newRow("last chunk missing")
            << QList<QByteArray>{chunkedHead + "5\r\nhello\r\n"} << int(Firmware::ERR_BAD_REPLY);
        // gzip is accepted as a Content-Encoding (see firmwareFiles) but refused as a
        // Transfer-Encoding.
        QTest::newRow("compressed")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx"}
            << int(Firmware::ERR_BAD_REPLY);
        // No body follows, so this reply is also shorter than announced. Expecting ERR_TOO_LARGE
        // shows the size check on the header comes first.
        QTest::newRow("announced too large")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\n"}
            << int(Firmware::ERR_TOO_LARGE);
        // Without a length, the limit is enforced on the bytes received: one byte over
        // kMaxReplyBytes.
        QTest::newRow("sent too large")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n", QByteArray(Firmware::kMaxReplyBytes + 1, 'x')}
            << int(Firmware::ERR_TOO_LARGE);
    }
    // Runs one failedReplies_data row, downloading to a file that must never appear.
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
        // Each failure raises exactly one Error event, with the row's number as its first
        // argument.
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), error);
        // The destination must not exist afterwards: a failed download leaves no partial file.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!percents(progress).contains(100));
    }

    // Silence longer than the time-out ends the download with false and no event.
    void stalledServer_data() {
        // The byte counts in these messages cover the body alone. The headers-only row reports 0
        // although the header arrived.
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("silence");
        QTest::newRow("no reply") << QList<QByteArray>{} << "no reply from the update server within 1 s";
        QTest::newRow("headers only")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"}
            << "the update server stalled: nothing arrived for 1 s after 0 bytes of "
               "its reply";
        QTest::newRow("half a reply")
            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}
            << "the update server stalled: nothing arrived for 1 s after 3 bytes of its reply";
    }
    // Runs one stalledServer_data row with the short time-out.
    void stalledServer() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, silence);
        LoopbackServer server;
        QVERIFY(server.listen());
        // Stall mode sends every piece and then keeps the connection open without closing.
        server.setReply(pieces, LoopbackServer::Mode::Stall);
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data;
        // kTimeoutS is 1 s, which matches the "1 s" in each expected message.
        QVERIFY(!firmware.Download(server.url("/x"), {}, &data, 0, kTimeoutS));
        // Silence ends the download without an Error event. The reason is read afterwards from
        // SilenceText.
        QCOMPARE(errors(errorSpy), QStringList());
        // A silent server is not asked a second time.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(firmware.SilenceText(), silence);
    }

    // The silence is measured on the client's clock: a minute of virtual silence ends the download, and
    // no less does.
    void stalledServerOnVirtualTime() {
        // Serves three of ten announced body bytes, then stays silent, so the client waits on its
        // injected clock.
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, LoopbackServer::Mode::Stall);
        // The clock is handed to Firmware, so only virtual milliseconds count against the
        // time-out.
        auto clock = std::make_shared<VirtualClock>();
        qint64 arrival = -1;
        bool received = false;
        // Each pump processes events. arrival records the virtual time at the first pump after
        // bytes have been seen.
        clock->onPump = [&] {
            QCoreApplication::processEvents();
            // Virtual time stands still until the body's first bytes have reached the client, however
            // long a loaded machine takes to carry them there.
            if (!received)
                clock->advance(-20);
            else if (arrival < 0)
                arrival = clock->elapsedMs();
        };
        Firmware firmware(clock);
        // received turns true once the first argument, the bytes so far, is positive. The second
        // argument is ignored.
        QObject::connect(&firmware, &Firmware::BytesReceived,
                         [&](qint64 bytes, qint64) { received = bytes > 0; });
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data;
        // The time-out here is 60 s of virtual time.
        QVERIFY(!firmware.Download(server.url("/x"), {}, &data, 0, 60));
        QCOMPARE(errors(errorSpy), QStringList());
        QVERIFY(arrival >= 0);
        // The silence must last at least 60000 virtual ms, with at most 5000 ms of overshoot. The
        // elapsed figure is printed if it falls outside.
        QVERIFY2(clock->elapsedMs() - arrival >= 60000 && clock->elapsedMs() - arrival <= 65000,
                 qPrintable(QString::number(clock->elapsedMs() - arrival)));
    }

    // A firmware file is put in place only whole: its length announced and reached, or, when the end of the
    // connection is all there is to go by, a file that shows its own end. Anything else fails and leaves an
    // earlier file as it was, content and permissions.
    void firmwareFiles_data() {
        // The mode is kept as an int and cast back to LoopbackServer::Mode in firmwareFiles. In
        // the failure column, a match anywhere in the message text is enough.
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("failure");  // part of the message; empty when the file is saved
        const QByteArray file = sRecordFile();
        // cut is the first half of the file, a body that ends before the file's own end.
        const QByteArray cut = file.left(file.size() / 2);
        const int all = int(LoopbackServer::Mode::SendAll);
        const int reset = int(LoopbackServer::Mode::Reset);
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // The ".a20" name marks a file whose end can be checked, so a body that runs to the close
        // is accepted if whole.
        QTest::newRow("length from the close, whole")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n" + file} << all << "f.a20"
            << "";
        QTest::newRow("reset in a body without length")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n" + cut} << reset << "f.a20"
            << "The server did not say how long the file is, and what arrived is not a complete firmware "
               "file";
        // The same whole body under a ".bin" name is refused, because nothing can confirm it
        // ended.
        QTest::newRow("no length, a kind that cannot be checked")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\n\r\n" + file} << all << "f.bin"
            << "The server did not say how long the file is";
        // The message reports the bytes received and the bytes announced.
        QTest::newRow("reset within the announced length")
            << QList<QByteArray>{ok + contentLength(file) + "\r\n\r\n" + cut} << reset << "f.bin"
            << QString("The reply ended after %1 of %2 bytes").arg(cut.size()).arg(file.size());
        // The size line says 2 while five bytes of data follow. The failure is reported as an
        // incomplete firmware file.
        QTest::newRow("damaged chunk")
            << QList<QByteArray>{ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nS0llo\r\n0\r\n\r\n"} << all
            << "f.a20"
            << "not a complete firmware file";
        // Each non-empty line, with its '\n' put back, becomes one chunk sized in hex. For
        // example, a 20-byte line plus '\n' gets the size line "15".
        QByteArray chunks = ok + "Transfer-Encoding: chunked\r\n\r\n";
        for (const QByteArray& line : file.split('\n'))
            if (!line.isEmpty()) chunks += QByteArray::number(line.size() + 1, 16) + "\r\n" + line + "\n\r\n";
        QTest::newRow("one line per chunk") << QList<QByteArray>{chunks + "0\r\n\r\n"} << all << "f.a20"
                                            << "";
        // compressed() is defined in Compressed.h. The saved file must equal the decompressed
        // bytes, not the packed ones.
        const QByteArray packed = compressed(file, 31);
        QTest::newRow("gzip") << QList<QByteArray>{ok + "Content-Encoding: gzip\r\n" + contentLength(packed) +
                                                   "\r\n\r\n" + packed}
                              << all << "f.a20"
                              << "";
        // Half the packed stream, no length, then a reset: refused even under ".bin", because the
        // compressed stream itself shows it ended early.
        QTest::newRow("gzip cut by a reset")
            << QList<QByteArray>{"HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
                                 packed.left(packed.size() / 2)}
            << reset << "f.bin"
            << "The compressed reply ended before its end";
        // An unknown coding is refused even though the body happens to be the plain file.
        QTest::newRow("coding it cannot read") << QList<QByteArray>{ok + "Content-Encoding: compress\r\n" +
                                                                    contentLength(file) + "\r\n\r\n" + file}
                                               << all << "f.a20"
                                               << "compressed as \"compress\"";
        // The interim 100 status is skipped, and the real 200 that follows in the same piece
        // governs.
        QTest::newRow("100 Continue first") << QList<QByteArray>{"HTTP/1.1 100 Continue\r\n\r\n" + ok +
                                                                 contentLength(file) + "\r\n\r\n" + file}
                                            << all << "f.a20"
                                            << "";
        // Every line ends in LF alone, and " second" continues the previous header line.
        // Content-Length must still be found after it.
        QTest::newRow("LF-only and folded header lines")
            << QList<QByteArray>{"HTTP/1.1 200 OK\nX-Note: first\n second\n" + contentLength(file) + "\n\n" +
                                 file}
            << all << "f.a20"
            << "";
        // A body-less 204 and a partial 206 are refused. The 206 is refused even though its
        // Content-Range states the whole file's length.
        QTest::newRow("204") << QList<QByteArray>{"HTTP/1.1 204 No Content\r\n\r\n"} << all << "f.bin"
                             << "\"HTTP/1.1 204 No Content\" instead of sending the whole file";
        QTest::newRow("206")
            << QList<QByteArray>{"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/" +
                                 QByteArray::number(file.size()) + "\r\nContent-Length: 10\r\n\r\n" +
                                 file.left(10)}
            << all << "f.a20"
            << "\"HTTP/1.1 206 Partial Content\" instead of sending the whole file";
    }
    // Runs one firmwareFiles_data row twice: first with no file at the destination, then over an
    // earlier read-only file. The same server script answers both downloads.
    void firmwareFiles() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, failure);
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply(pieces, LoopbackServer::Mode(mode));
        for (const bool earlier : {false, true}) {
            QTemporaryDir dir;
            const QString file = dir.filePath(name);
            if (earlier) {
                QVERIFY(FirmwareFixture::write(file, "old contents"));
                // Owner and group may read and nobody may write, so a failure must keep these
                // exact permissions as well as the contents.
                QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
            }
            Firmware firmware;
            QSignalSpy errorSpy(&firmware, &Firmware::Error);
            QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
            // The download must succeed exactly when the row expects no failure.
            QCOMPARE(firmware.Download(server.url("/f"), file, nullptr, 0, kGenerousS), failure.isEmpty());
            if (failure.isEmpty()) {
                QCOMPARE(errors(errorSpy), QStringList());
                QFile saved(file);
                QVERIFY(saved.open(QIODevice::ReadOnly));
                QCOMPARE(saved.readAll(), sRecordFile());
                // value() returns 0 when the list is empty, so a download with no progress events
                // fails this check too.
                QCOMPARE(percents(progress).value(percents(progress).size() - 1), 100);
            } else {
                QCOMPARE(errorSpy.size(), 1);
                QVERIFY2(errorSpy[0][1].toString().contains(failure), qPrintable(errorSpy[0][1].toString()));
                QVERIFY(!percents(progress).contains(100));
                if (earlier) {
                    QFile kept(file);
                    QVERIFY(kept.open(QIODevice::ReadOnly));
                    QCOMPARE(kept.readAll(), QByteArray("old contents"));
                    // The 0x0F00 bits are masked out of the comparison, and the remaining
                    // permissions must equal the ones set above.
                    QCOMPARE(kept.permissions() & ~QFileDevice::Permissions(0x0F00),
                             QFileDevice::ReadOwner | QFileDevice::ReadGroup);
                } else {
                    QVERIFY(!QFile::exists(file));
                }
            }
            // Nothing of the download is left beside the file.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                     earlier || failure.isEmpty());
        }
    }

    // Pairs of a request-line fragment and the Location sent back for it. The trailing blank makes
    // "/a " match "GET /a HTTP/1.1" and no longer path.
    void redirects_data() {
        QTest::addColumn<QStringList>("routes");  // part of the request line, Location
        QTest::addColumn<QString>("failure");     // the message with PORT for the server's port; empty: ok
        QTest::newRow("chain of four")
            << QStringList{"/a ", "/b", "/b ", "http://127.0.0.1:PORT/c", "/c ", "d", "/d ", "/e?x=1"} << "";
        // /a and /b point at each other. The sixth redirect, from /b, points to /a and exceeds the
        // limit, so /a is named.
        QTest::newRow("loop") << QStringList{"/a ", "/b", "/b ", "/a"}
                              << "More than 5 redirects; the last one pointed to http://127.0.0.1:PORT/a.";
        QTest::newRow("to ftp")
            << QStringList{"/a ", "ftp://127.0.0.1/e"}
            << "The server redirected to ftp://127.0.0.1/e, which is no http or https address.";
    }
    // Runs one redirects_data row, routing each fragment to its redirect and giving everything
    // else the common reply.
    void redirects() {
        QFETCH(QStringList, routes);
        QFETCH(QString, failure);
        LoopbackServer server;
        QVERIFY(server.listen());
        // Pair k gets codes[k % 4], so the chain of four uses 301, 302, 307 and 308 once each.
        const int codes[] = {301, 302, 307, 308};
        for (qsizetype i = 0; i + 1 < routes.size(); i += 2) {
            // replace() changes the fetched copy in place, putting the real port into absolute
            // Locations.
            const QByteArray location =
                routes[i + 1].replace("PORT", QString::number(server.port())).toLatin1();
            server.setReplyFor(routes[i].toLatin1(),
                               {"HTTP/1.1 " + QByteArray::number(codes[i / 2 % 4]) +
                                " Moved\r\nLocation: " + location + "\r\nContent-Length: 4\r\n\r\nmove"});
        }
        server.setReply({LoopbackServer::reply("the end")});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QByteArray data;
        QCOMPARE(firmware.Download(server.url("/a"), {}, &data, 0, kGenerousS), failure.isEmpty());
        if (failure.isEmpty()) {
            QCOMPARE(data, QByteArray("the end"));
            // The last request line shows that the query of the final Location was sent.
            QVERIFY(server.requests.last().startsWith("GET /e?x=1 HTTP/1.1\r\n"));
        } else {
            QCOMPARE(errors(errorSpy),
                     QStringList{QStringLiteral("%1 %2")
                                     .arg(int(Firmware::ERR_HTTP_STATUS))
                                     .arg(failure.replace("PORT", QString::number(server.port())))});
        }
    }

    // From https to http is refused, and the message says where the redirect pointed.
    void noRedirectToInsecure() {
        // The plain server would answer if asked; its empty request list proves the redirect was
        // not followed.
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS library");
        LoopbackServer plain;
        QVERIFY(plain.listen());
        plain.setReply({LoopbackServer::reply("in the clear")});
        LoopbackServer secure(tlsServer());
        QVERIFY(secure.listen());
        secure.setReply({"HTTP/1.1 301 Moved\r\nLocation: " + plain.url("/x").toLatin1() +
                         "\r\nContent-Length: 0\r\n\r\n"});
        // The guard must be in place before the download, so that the test certificate verifies.
        const auto trust = trustTestAuthority();
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(secure.url("/x"), {}, nullptr, 0, kGenerousS));
        QCOMPARE(errors(errorSpy),
                 QStringList{QStringLiteral("%1 The server redirected from a secure address to "
                                            "the insecure %2; the redirect was not followed.")
                                 .arg(int(Firmware::ERR_HTTP_STATUS))
                                 .arg(plain.url("/x"))});
        QCOMPARE(plain.requests.size(), 0);
    }

    // http goes to the environment's http proxy as an ordinary proxied request (the host exists only
    // behind it); https to the https proxy as a tunnel; a named proxy wins over both.
    void proxies_data() {
        // Rows for proxies: whether the server is secure, whether a named proxy is set, and the
        // request line the proxy must receive.
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("proxied");  // the request line the proxy gets, PORT for the server's
        QTest::newRow("http") << false << false << QByteArray("GET http://update.example:PORT/x HTTP/1.1");
        QTest::newRow("https") << true << false << QByteArray("CONNECT localhost:PORT HTTP/1.1");
        QTest::newRow("named") << false << true << QByteArray("GET http://update.example:PORT/x HTTP/1.1");
    }
    // Runs one proxies_data row against a loopback server and a loopback proxy.
    void proxies() {
        QFETCH(bool, secure);
        QFETCH(bool, named);
        QFETCH(QByteArray, proxied);
        if (secure && !QSslSocket::supportsSsl()) QSKIP("no TLS library");
        LoopbackServer server(secure ? std::optional(tlsServer()) : std::nullopt);
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("via proxy")});
        LoopbackProxy proxy;
        QVERIFY(proxy.listen());
        // A proxy address at a port where nothing listens, so a client that picks the wrong
        // variable fails.
        const QString unused = QStringLiteral("http://127.0.0.1:%1").arg(deadPort());
        // Each scheme its own variable: the other one leads nowhere.
        const auto http = environment("http_proxy", secure || named ? unused : proxy.url());
        const auto https = environment("HTTPS_PROXY", secure ? proxy.url() : unused);
        const auto trust = trustTestAuthority();
        Firmware firmware;
        if (named) QVERIFY(firmware.setProxy(proxy.url()));
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        const QString host =
            secure ? QStringLiteral("https://localhost") : QStringLiteral("http://update.example");
        QByteArray data;
        QVERIFY2(firmware.Download(QStringLiteral("%1:%2/x").arg(host).arg(server.port()), {}, &data, 0,
                                   kGenerousS),
                 qPrintable(errors(errorSpy).join(" | ")));
        QCOMPARE(data, QByteArray("via proxy"));
        // Exactly one request line reaches the proxy, with the server's port filled in.
        QCOMPARE(proxy.requests,
                 QList<QByteArray>{proxied.replace("PORT", QByteArray::number(server.port()))});
    }

    // A proxy's login request is the proxy's, not the server's.
    void proxyLogin() {
        // A LoopbackServer plays the proxy and answers whatever arrives with 407.
        LoopbackServer loginProxy;
        QVERIFY(loginProxy.listen());
        loginProxy.setReply(
            {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
             "realm=\"office\"\r\nContent-Length: 0\r\n\r\n"});
        Firmware firmware;
        // setProxy takes a bare host and port here, while proxies passes a URL.
        QVERIFY(firmware.setProxy(QStringLiteral("127.0.0.1:%1").arg(loginProxy.port())));
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download("http://update.example/x", {}, nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        // The number is the socket library's ProxyAuthenticationRequiredError.
        QCOMPARE(errorSpy[0][0].toInt(), int(QAbstractSocket::ProxyAuthenticationRequiredError));
        QVERIFY2(errorSpy[0][1].toString().startsWith("The proxy asks for a login"),
                 qPrintable(errorSpy[0][1].toString()));
    }

    // The message in the user's language, the network library's reason after it.
    void messagesInTheUsersLanguage() {
        // LNG_GERMAN switches the client's own text. The library's reason after the colon stays as
        // the library gives it.
        Firmware firmware;
        firmware.setLanguage(LNG_GERMAN);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(QStringLiteral("http://127.0.0.1:%1/x").arg(deadPort()), {}, nullptr, 0,
                                   kGenerousS));
        // The number 0 is QAbstractSocket::ConnectionRefusedError, the same error
        // connectionRefused checks by name.
        QCOMPARE(errors(errorSpy),
                 QStringList{QStringLiteral("0 Die Verbindung wurde abgelehnt: Connection refused")});
    }

    // Frees a port the same way deadPort does, then checks that the refusal is reported with the
    // socket library's error number.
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

    // Addresses without a path are refused before connecting, those with an impossible port with a message
    // that names it; a scheme in capitals is the scheme all the same.
    void addresses() {
        // A server is ready, so that any request reaching it would show up in its request list.
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("1")});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        // An empty address and one without a path fail before connecting and raise no Error event.
        QVERIFY(!firmware.Download({}, {}, nullptr, 0, kGenerousS));
        QVERIFY(!firmware.Download(server.url({}), {}, nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 0);
        // A port outside 1 to 65535 is reported with ERR_ADDRESS and quoted in the message.
        QVERIFY(!firmware.Download("http://127.0.0.1:99999/x", {}, nullptr, 0, kGenerousS));
        QCOMPARE(errors(errorSpy),
                 QStringList{QStringLiteral("%1 The address \"http://127.0.0.1:99999/x\" cannot "
                                            "be used: its port \"99999\" is not a number from "
                                            "1 to 65535.")
                                 .arg(int(Firmware::ERR_ADDRESS))});
        // None of the three refused addresses led to a request.
        QCOMPARE(server.requests.size(), 0);
        QByteArray data;
        // Only the scheme is capitalised, and the download still succeeds.
        QVERIFY(firmware.Download(server.url("/x").replace("http://", "HTTP://"), {}, &data, 0, kGenerousS));
        QCOMPARE(data, QByteArray("1"));
    }

    // The port argument counts when the address names none.
    void portArgument() {
        // The address names no port, so the port argument is used.
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply("ok")});
        Firmware firmware;
        QByteArray data;
        QVERIFY(firmware.Download("http://127.0.0.1/x", {}, &data, server.port(), kGenerousS));
        QCOMPARE(data, QByteArray("ok"));
        // The Host header then carries no port.
        QVERIFY(server.requests[0].contains("\r\nHost: 127.0.0.1\r\n"));
    }

    // A read-only file is replaced; a destination that cannot be written fails without 100.
    void destinationFiles() {
        // First replaces an existing read-only file, then fails when the destination is a
        // directory.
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
        // Only the owner may read, and no one may write, yet the download replaces the file.
        QFile::setPermissions(file, QFileDevice::ReadOwner);
        Firmware firmware;
        QVERIFY(firmware.Download(server.url("/x"), file, nullptr, 0, kGenerousS));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("new"));

        // The spies are created after the first download, so they record the second one only.
        QSignalSpy progress(&firmware, &Firmware::DownloadProgress);
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        // A directory cannot be written as a file, which gives ERR_FILE.
        QVERIFY(!firmware.Download(server.url("/x"), dir.path(), nullptr, 0, kGenerousS));
        QCOMPARE(errorSpy.size(), 1);
        QCOMPARE(errorSpy[0][0].toInt(), int(Firmware::ERR_FILE));
        QVERIFY(!percents(progress).contains(100));
    }

    // A download that does not fit on the disk fails and leaves the earlier file as it was, not cut off.
    void fullDiskKeepsTheEarlierFile() {
        // Skipped where no small file system can be mounted.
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
        // The disk is filled only after the earlier file is written, so the 12000-byte body cannot
        // fit.
        QVERIFY(disk.fill());
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(server.url("/x"), file, nullptr, 0, kGenerousS));
        // The message names the destination and the system's reason.
        QCOMPARE(errors(errorSpy),
                 QStringList{QStringLiteral("%1 Cannot write \"%2\": No space left on device")
                                 .arg(int(Firmware::ERR_FILE))
                                 .arg(file)});
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The earlier file keeps its contents, not emptied or cut.
        QCOMPARE(saved.readAll(), QByteArray("old contents"));
    }

    // A device is written directly (it cannot be replaced), and its failure names the reason.
    void fullDevice() {
        // On systems that have it, /dev/full accepts opening but fails every write with "No space
        // left on device".
        if (!QFileInfo::exists("/dev/full")) QSKIP("no /dev/full here");
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(binaryBody(12000))});
        Firmware firmware;
        QSignalSpy errorSpy(&firmware, &Firmware::Error);
        QVERIFY(!firmware.Download(server.url("/x"), "/dev/full", nullptr, 0, kGenerousS));
        QCOMPARE(errors(errorSpy),
                 QStringList{QStringLiteral("%1 Cannot write \"/dev/full\": No space left on device")
                                 .arg(int(Firmware::ERR_FILE))});
        // The device is still not a regular file, so it was written in place, not replaced.
        QVERIFY(!QFileInfo("/dev/full").isFile());
    }

    // A handler that starts another download while one runs is turned away; the first completes.
    void oneDownloadAtATime() {
        // The reply is split at byte 600 of the whole reply, header included, and the second part
        // waits for sendNext.
        const QByteArray body(1000, 'b');
        LoopbackServer server;
        QVERIFY(server.listen());
        server.setReply({LoopbackServer::reply(body).left(600), LoopbackServer::reply(body).mid(600)},
                        LoopbackServer::Mode::SendOnDemand);
        Firmware firmware;
        // nested starts true, so the final check proves the nested call ran and returned false.
        bool nested = true;
        // The handler runs inside the running Download. It calls sendNext only after the refused
        // nested call returns, so the first download completes afterwards.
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
        // The one Error event is the nested call's refusal; the outer download raises none.
        QCOMPARE(errorSpy[0][0].toInt(), int(Firmware::ERR_BUSY));
    }

    // Without a TLS library, an https address fails at once with ERR_TLS. Otherwise the same
    // client is refused by an untrusted server and then, once the test authority is trusted,
    // downloads from it.
    void https() {
        if (!QSslSocket::supportsSsl()) {
            Firmware firmware;
            QSignalSpy errorSpy(&firmware, &Firmware::Error);
            QVERIFY(!firmware.Download("https://127.0.0.1/x", {}, nullptr, 0, kTimeoutS));
            QCOMPARE(errorSpy.size(), 1);
            QCOMPARE(errorSpy[0][0].toInt(), int(Firmware::ERR_TLS));
            return;
        }
        // The same configuration tlsServer builds, but each step is verified here so a missing
        // certificate or key fails the test.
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
        // Before the test authority is trusted, the handshake fails with the socket library's
        // SslHandshakeFailedError.
        QCOMPARE(errorSpy[0][0].toInt(), int(QAbstractSocket::SslHandshakeFailedError));

        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = original;
        trusting.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TEST_DATA_DIR "/ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
        QByteArray data;
        const bool fetched = firmware.Download(server.url("/x"), {}, &data, 0, kGenerousS);
        // The default is restored before any check, so a failing QVERIFY2 cannot leave the
        // authority trusted for later tests.
        QSslConfiguration::setDefaultConfiguration(original);
        // On failure, all Error texts are printed, joined by " | ".
        QVERIFY2(fetched, qPrintable(errors(errorSpy).join(" | ")));
        QCOMPARE(data, QByteArray("secret firmware"));
        QVERIFY(server.requests.last().startsWith("GET /x HTTP/1.1\r\n"));
    }
};

// Creates a QCoreApplication without a GUI and runs every test slot in order. The .moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
