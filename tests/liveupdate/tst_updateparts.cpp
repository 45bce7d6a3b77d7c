// The update client's pure parts from fixtures: content codings cut anywhere, addresses, and the proxy an
// environment names.

#include <QProcessEnvironment>
#include <QTest>

#include "Compressed.h"
#include "ContentDecoder.h"
#include "Firmware.h"
#include "ProxyFactory.h"
#include "UpdateAddress.h"

using Coding = ContentDecoder::Coding;
using Problem = UpdateAddress::Problem;
Q_DECLARE_METATYPE(ContentDecoder::Coding)
Q_DECLARE_METATYPE(UpdateAddress::Problem)

namespace {

QByteArray firmwareText() {
    QByteArray text = "S00600004844521B\r\n";
    for (int i = 0; i < 200; ++i) text += "S1130000" + QByteArray::number(i * 7919 % 65536, 16) + "\r\n";
    return text + "S9030000FC\r\n";
}

}  // namespace

class TestUpdateParts : public QObject {
    Q_OBJECT

private slots:
    void codings_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<Coding>("coding");
        QTest::newRow("none") << QByteArray() << Coding::Identity;
        QTest::newRow("identity") << QByteArray("Identity") << Coding::Identity;
        QTest::newRow("gzip") << QByteArray(" GZIP ") << Coding::Gzip;
        QTest::newRow("x-gzip") << QByteArray("x-gzip") << Coding::Gzip;
        QTest::newRow("deflate") << QByteArray("deflate") << Coding::Deflate;
        QTest::newRow("brotli") << QByteArray("br") << Coding::Unsupported;
        QTest::newRow("two codings") << QByteArray("gzip, gzip") << Coding::Unsupported;
    }
    void codings() {
        QFETCH(QByteArray, header);
        QFETCH(Coding, coding);
        QCOMPARE(ContentDecoder::codingOf(header), coding);
    }

    void decoding_data() {
        QTest::addColumn<Coding>("coding");
        QTest::addColumn<QByteArray>("coded");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<qsizetype>("firstEnd");  // where a first gzip member ends, itself a whole stream
        const QByteArray text = firmwareText();
        QTest::newRow("gzip") << Coding::Gzip << compressed(text, 31) << text << qsizetype(-1);
        const QByteArray first = compressed("abc", 31);
        QTest::newRow("two gzip members")
            << Coding::Gzip << first + compressed("def", 31) << QByteArray("abcdef") << first.size();
        QTest::newRow("zlib deflate") << Coding::Deflate << compressed(text, 15) << text << qsizetype(-1);
        QTest::newRow("bare deflate") << Coding::Deflate << compressed(text, -15) << text << qsizetype(-1);
    }
    // Whole or in pieces of any size the same bytes come out; a stream cut anywhere is never finished.
    void decoding() {
        QFETCH(Coding, coding);
        QFETCH(QByteArray, coded);
        QFETCH(QByteArray, plain);
        QFETCH(qsizetype, firstEnd);
        for (const qsizetype piece : {qsizetype(1), qsizetype(5), coded.size()}) {
            ContentDecoder decoder(coding);
            QByteArray all;
            for (qsizetype at = 0; at < coded.size(); at += piece) {
                QByteArray part;
                QVERIFY(decoder.feed(QByteArrayView(coded).sliced(at, qMin(piece, coded.size() - at)), part));
                all += part;
            }
            QCOMPARE(all, plain);
            QVERIFY(decoder.finished());
        }
        for (qsizetype cut = 0; cut < coded.size(); cut += qMax<qsizetype>(1, coded.size() / 40)) {
            if (cut == firstEnd) continue;
            ContentDecoder decoder(coding);
            QByteArray part;
            QVERIFY(decoder.feed(QByteArrayView(coded).first(cut), part));
            QVERIFY2(!decoder.finished(), qPrintable(QString::number(cut)));
        }
    }

    void damagedCoding() {
        QByteArray coded = compressed(firmwareText(), 31);
        coded[coded.size() / 2] = char(coded[coded.size() / 2] ^ 0x55);
        coded[coded.size() / 2 + 1] = char(coded[coded.size() / 2 + 1] ^ 0x55);
        ContentDecoder decoder(Coding::Gzip);
        QByteArray part;
        const bool fed = decoder.feed(coded, part);
        QVERIFY(!fed || !decoder.finished());
        QVERIFY(!ContentDecoder(Coding::Deflate).feed(compressed("x", 15) + "tail", part));
    }

    void addresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("url");  // as the request names it
        QTest::newRow("plain") << "http://update.example/lumora" << Problem::None
                               << "http://update.example/lumora";
        QTest::newRow("scheme in capitals")
            << "HTTP://Update.Example:8080/x" << Problem::None << "http://update.example:8080/x";
        QTest::newRow("https") << "https://[::1]:8443/x" << Problem::None << "https://[::1]:8443/x";
        QTest::newRow("login") << "http://tech:secret@update.example/x" << Problem::None
                               << "http://tech:secret@update.example/x";
        // The check's query goes out as it was written: %20, & and + untouched.
        QTest::newRow("query")
            << "http://h/default.asp?MOD=FRMW&LV=Kavell%20HRV-2100+%20Version%201.12&CN=A&B%20GmbH"
            << Problem::None
            << "http://h/default.asp?MOD=FRMW&LV=Kavell%20HRV-2100+%20Version%201.12&CN=A&B%20GmbH";
        QTest::newRow("hash in a value")
            << "http://h/x?SN=12#4&MN=K" << Problem::None << "http://h/x?SN=12%234&MN=K";
        QTest::newRow("empty") << "" << Problem::Empty << "";
        QTest::newRow("ftp") << "ftp://h/x" << Problem::NotHttp << "";
        QTest::newRow("no scheme") << "update.example/x" << Problem::NotHttp << "";
        QTest::newRow("no host") << "http:///x" << Problem::NoHost << "";
        QTest::newRow("port too large") << "http://h:99999/x" << Problem::BadPort << "";
        QTest::newRow("port 0") << "http://h:0/x" << Problem::BadPort << "";
        QTest::newRow("port no number") << "http://h:8o/x" << Problem::BadPort << "";
        QTest::newRow("colon without port") << "http://h:/x" << Problem::BadPort << "";
        QTest::newRow("no path") << "http://h:8080" << Problem::NoPath << "";
    }
    void addresses() {
        QFETCH(QString, text);
        QFETCH(Problem, problem);
        QFETCH(QString, url);
        const UpdateAddress address = UpdateAddress::parse(text);
        QCOMPARE(address.problem, problem);
        if (problem == Problem::None) {
            QCOMPARE(QString::fromLatin1(address.url.toEncoded()), url);
            QVERIFY(Firmware::AddressProblem(text).isEmpty());
        } else if (problem != Problem::Empty) {
            QVERIFY(
                Firmware::AddressProblem(text).startsWith(QStringLiteral("The address \"%1\"").arg(text)));
        }
    }

    void portProblemNamesThePort() {
        QCOMPARE(
            Firmware::AddressProblem(QStringLiteral("http://h:99999/x")),
            QStringLiteral("The address \"http://h:99999/x\" cannot be used: its port \"99999\" is not a "
                           "number from 1 to 65535."));
        QCOMPARE(
            Firmware::AddressProblem(QStringLiteral("http://h:0/x"), LNG_GERMAN),
            QStringLiteral("Die Adresse „http://h:0/x“ ist nicht verwendbar: Ihr Port „0“ ist keine Zahl "
                           "von 1 bis 65535."));
    }

    void environmentProxies_data() {
        QTest::addColumn<QStringList>("environment");  // NAME=VALUE
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("proxy");  // host:port, empty for none
        QTest::newRow("http") << QStringList{"http_proxy=http://proxy.example:3128"} << "http://u.example/x"
                              << "proxy.example:3128";
        QTest::newRow("https has its own")
            << QStringList{"http_proxy=http://p1:1", "https_proxy=p2:2"} << "https://u.example/x"
            << "p2:2";
        QTest::newRow("https without its own")
            << QStringList{"http_proxy=http://p1:1"} << "https://u.example/x"
            << "";
        QTest::newRow("upper case") << QStringList{"HTTPS_PROXY=http://P3"} << "https://u.example/x"
                                    << "p3:8080";
        QTest::newRow("lower case first")
            << QStringList{"HTTP_PROXY=http://upper:1", "http_proxy=http://lower:2"} << "http://u.example/x"
            << "lower:2";
        QTest::newRow("no_proxy domain")
            << QStringList{"http_proxy=p:1", "no_proxy=localhost, .example"} << "http://u.example/x"
            << "";
        QTest::newRow("no_proxy domain without dot")
            << QStringList{"http_proxy=p:1", "NO_PROXY=example"} << "http://u.example/x"
            << "";
        QTest::newRow("no_proxy other domain")
            << QStringList{"http_proxy=p:1", "no_proxy=ample"} << "http://u.example/x"
            << "p:1";
        QTest::newRow("no_proxy port")
            << QStringList{"http_proxy=p:1", "no_proxy=u.example:8080"} << "http://u.example/x"
            << "p:1";
        QTest::newRow("no_proxy all") << QStringList{"http_proxy=p:1", "no_proxy=*"} << "http://u.example/x"
                                      << "";
        QTest::newRow("nothing") << QStringList{} << "http://u.example/x"
                                 << "";
    }
    void environmentProxies() {
        QFETCH(QStringList, environment);
        QFETCH(QString, target);
        QFETCH(QString, proxy);
        QProcessEnvironment env;
        for (const QString& entry : environment) env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        const std::optional<QNetworkProxy> found = ProxyFactory::fromEnvironment(QUrl(target), env);
        QCOMPARE(found ? QStringLiteral("%1:%2").arg(found->hostName()).arg(found->port()) : QString(),
                 proxy);
        if (found) QCOMPARE(found->type(), QNetworkProxy::HttpProxy);
    }

    void namedProxy() {
        const std::optional<QNetworkProxy> proxy =
            ProxyFactory::fromAddress(QStringLiteral("http://tech:s%40cret@proxy.example:3128/"));
        QVERIFY(proxy);
        QCOMPARE(proxy->user(), QStringLiteral("tech"));
        QCOMPARE(proxy->password(), QStringLiteral("s@cret"));
        QVERIFY(!ProxyFactory::fromAddress(QStringLiteral("https://proxy.example:3128")));
        QVERIFY(!ProxyFactory::fromAddress(QStringLiteral("http://proxy.example:70000")));
        QVERIFY(!Firmware::ProxyProblem(QStringLiteral("http://proxy.example:70000")).isEmpty());
        QCOMPARE(
            Firmware::ProxyProblem(QStringLiteral("https://proxy.example")),
            QStringLiteral("The proxy address \"https://proxy.example\" cannot be used: a proxy is spoken to "
                           "in plain http:// only."));
        QVERIFY(Firmware::ProxyProblem(QStringLiteral("proxy.example:3128")).isEmpty());
        // The user's proxy wins over the environment's.
        QProcessEnvironment env;
        env.insert(QStringLiteral("http_proxy"), QStringLiteral("http://env:1"));
        ProxyFactory factory(*proxy, env);
        const QList<QNetworkProxy> chosen =
            factory.queryProxy(QNetworkProxyQuery(QUrl("http://u.example/x")));
        QCOMPARE(chosen.value(0).hostName(), QStringLiteral("proxy.example"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateParts)
#include "tst_updateparts.moc"
