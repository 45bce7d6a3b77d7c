// What the virtual line makes of characters sent at another speed than the receiver's: garbage, not silence.

#include <QTest>

#include "BaudMismatch.h"

class TestBaudMismatch : public QObject {
    Q_OBJECT

private slots:
    void received_data();
    void received();
};

void TestBaudMismatch::received_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("senderBaud");
    QTest::addColumn<int>("receiverBaud");
    QTest::addColumn<QByteArray>("received");

    QTest::newRow("same speed") << QByteArray("M\r") << 19200 << 19200 << QByteArray("M\r");
    // Each bit lasts two of the receiver's: the start bit is read twice, the data bits once each twice.
    QTest::newRow("0xFF at half the speed") << QByteArray("\xFF") << 19200 << 38400 << QByteArray("\xFE");
    QTest::newRow("CR at half the speed") << QByteArray("\r") << 19200 << 38400 << QByteArray("\xE6\x80");
    QTest::newRow("M at half the speed") << QByteArray("M") << 19200 << 38400 << QByteArray("\xE6\x98");
    // Two bits in one of the receiver's: the stop bit falls where the line has long gone idle.
    QTest::newRow("zero at twice the speed") << QByteArray(1, '\0') << 38400 << 19200 << QByteArray("\xF8");
    QTest::newRow("nothing") << QByteArray() << 19200 << 38400 << QByteArray();
}

void TestBaudMismatch::received() {
    QFETCH(QByteArray, sent);
    QFETCH(int, senderBaud);
    QFETCH(int, receiverBaud);
    QFETCH(QByteArray, received);
    QCOMPARE(BaudMismatch::received(sent, senderBaud, receiverBaud).toHex(' '), received.toHex(' '));
}

QTEST_GUILESS_MAIN(TestBaudMismatch)
#include "tst_baudmismatch.moc"
