// Taking replies apart from byte fixtures: status line and headers, and chunked bodies cut anywhere.

#include <QTest>

#include "HttpReply.h"

using Parse = HttpReply::Parse;
Q_DECLARE_METATYPE(HttpReply::Parse)

class TestHttpReply : public QObject {
    Q_OBJECT

private slots:
    void head_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<Parse>("parse");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("length");  // -1: none
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("unsupported");
        QTest::newRow("plain") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody")
                               << Parse::Complete << 200 << qint64(12) << false << false;
        QTest::newRow("header names ignore capitals")
            << QByteArray("HTTP/1.0 206 Partial\r\ncontent-LENGTH:7\r\n\r\n") << Parse::Complete << 206
            << qint64(7) << false << false;
        QTest::newRow("no reason") << QByteArray("HTTP/1.1 204\r\n\r\n") << Parse::Complete << 204
                                   << qint64(-1) << false << false;
        QTest::newRow("chunked wins over length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: Chunked\r\n\r\n")
            << Parse::Complete << 200 << qint64(-1) << true << false;
        QTest::newRow("compressed") << QByteArray(
                                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n")
                                    << Parse::Complete << 200 << qint64(-1) << true << true;
        QTest::newRow("error status") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n") << Parse::Complete
                                      << 404 << qint64(-1) << false << false;
        QTest::newRow("headers still coming") << QByteArray("HTTP/1.1 200 OK\r\nContent-Len")
                                              << Parse::Incomplete << 0 << qint64(-1) << false << false;
        QTest::newRow("nothing yet") << QByteArray() << Parse::Incomplete << 0 << qint64(-1) << false
                                     << false;
        QTest::newRow("not http") << QByteArray("1\r\nFirmware\r\n") << Parse::Invalid << 0 << qint64(-1)
                                  << false << false;
        QTest::newRow("bad status") << QByteArray("HTTP/1.1 2000 OK\r\n\r\n") << Parse::Invalid << 0
                                    << qint64(-1) << false << false;
        QTest::newRow("bad length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n")
                                    << Parse::Invalid << 0 << qint64(-1) << false << false;
        QTest::newRow("two lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            << Parse::Invalid << 0 << qint64(-1) << false << false;
        QTest::newRow("header without colon") << QByteArray("HTTP/1.1 200 OK\r\nbroken\r\n\r\n")
                                              << Parse::Invalid << 0 << qint64(-1) << false << false;
    }
    void head() {
        QFETCH(QByteArray, raw);
        QFETCH(Parse, parse);
        QFETCH(int, status);
        QFETCH(qint64, length);
        QFETCH(bool, chunked);
        QFETCH(bool, unsupported);
        HttpReply::Head head;
        QCOMPARE(HttpReply::parseHead(raw, head), parse);
        if (parse != Parse::Complete) return;
        QCOMPARE(head.status, status);
        QCOMPARE(head.contentLength.value_or(-1), length);
        QCOMPARE(head.chunked, chunked);
        QCOMPARE(head.unsupportedCoding, unsupported);
        QCOMPARE(raw.mid(head.length - 4, 4), QByteArray("\r\n\r\n"));
    }

    void chunked_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("two chunks") << QByteArray("5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n")
                                    << QByteArray("hello, world");
        QTest::newRow("hex sizes and extensions")
            << QByteArray("a;name=value\r\n0123456789\r\n1A \r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n")
            << QByteArray("0123456789abcdefghijklmnopqrstuvwxyz");
        QTest::newRow("trailer") << QByteArray("3\r\nabc\r\n0\r\nChecksum: 1\r\n\r\n") << QByteArray("abc");
        QTest::newRow("line ends inside data")
            << QByteArray("6\r\n\r\n\r\n\0x\r\n0\r\n\r\n", 16) << QByteArray("\r\n\r\n\0x", 6);
        QTest::newRow("empty body") << QByteArray("0\r\n\r\n") << QByteArray();
    }
    // A whole body decodes; every shorter cut of it is incomplete, never wrong.
    void chunked() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, body);
        QByteArray decoded;
        QCOMPARE(HttpReply::decodeChunked(data, decoded), Parse::Complete);
        QCOMPARE(decoded, body);
        for (qsizetype cut = 0; cut < data.size(); ++cut)
            QCOMPARE(HttpReply::decodeChunked(QByteArrayView(data).first(cut), decoded), Parse::Incomplete);
    }

    void damagedChunks_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("size is no number") << QByteArray("zz\r\nabc\r\n0\r\n\r\n");
        QTest::newRow("negative size") << QByteArray("-3\r\nabc\r\n0\r\n\r\n");
        QTest::newRow("data longer than its size") << QByteArray("3\r\nabcd\r\n0\r\n\r\n");
        QTest::newRow("empty size line") << QByteArray("\r\nabc\r\n");
    }
    void damagedChunks() {
        QFETCH(QByteArray, data);
        QByteArray decoded;
        QCOMPARE(HttpReply::decodeChunked(data, decoded), Parse::Invalid);
    }
};

QTEST_GUILESS_MAIN(TestHttpReply)
#include "tst_httpreply.moc"
