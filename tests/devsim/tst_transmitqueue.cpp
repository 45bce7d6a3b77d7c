/*
 * Exercises TransmitQueue, the sending side of a line that obeys XON/XOFF and may pace its output
 * to a baud rate. Each test enqueues bytes and reports received bytes through observe. At
 * simulated times in nanoseconds it asks sendable what may go now, then calls consume with how
 * much the line took. msUntilSendable says when to ask again, or -1 when there is nothing to wait
 * for. A queue built without a baud offers everything pending at once.
 */
#include <QTest>
#include <algorithm>

#include "TransmitQueue.h"

namespace {

// Times given to the queue are in nanoseconds, so 4 * ms means 4 ms.
constexpr qint64 ms = 1000000;  // nanoseconds

// Takes what the queue offers at time t as if the line accepted all of it.
QByteArray drain(TransmitQueue& queue, qint64 t) {
    const QByteArray chunk = queue.sendable(t).toByteArray();
    // Consuming the whole offer stands for a line that accepted every byte;
    // pauseHoldsTheRestOfAStream consumes less.
    queue.consume(chunk.size());
    return chunk;
}

}  // namespace

class TestTransmitQueue : public QObject {
    Q_OBJECT

private slots:
    void flowControl_data();
    void flowControl();
    void pauseHoldsTheRestOfAStream();
    void pacingWaitsForTheLine();
    void pacedRateMatchesBaud_data();
    void pacedRateMatchesBaud();
};

void TestTransmitQueue::flowControl_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("paused");

    // Every case runs both unpaced and at 9600 baud, since a pause must hold in both modes.
    for (int baud : {0, 9600}) {
        const QByteArray tag = baud ? "paced, " : "unpaced, ";
        QTest::newRow(tag + "XOFF") << baud << QByteArray("\x13") << true;
        QTest::newRow(tag + "XOFF then XON") << baud << QByteArray("\x13\x11") << false;
        QTest::newRow(tag + "XON then XOFF") << baud << QByteArray("\x11\x13") << true;
        QTest::newRow(tag + "XOFF among command bytes") << baud << QByteArray("GS\x13\r") << true;
        QTest::newRow(tag + "no flow-control byte") << baud << QByteArray("GD 1\r") << false;
    }
}

void TestTransmitQueue::flowControl() {
    QFETCH(int, baud);
    QFETCH(QByteArray, received);
    QFETCH(bool, paused);

    TransmitQueue queue(baud);
    queue.enqueue("hello");
    // XOFF (0x13) pauses and XON (0x11) resumes. Within one observed block the last of the two
    // decides, and other bytes around them do not matter.
    queue.observe(received);
    QCOMPARE(queue.paused(), paused);

    // One second in, which is long enough for pacing at 9600 baud to allow at least the first
    // byte.
    const qint64 later = 1000 * ms;
    if (paused) {
        // -1 while paused: no amount of time makes the queue sendable until XON arrives.
        QCOMPARE(queue.msUntilSendable(later), -1);
        QVERIFY(queue.sendable(later).isEmpty());
        queue.observe("\x11");
    }
    // After XON, or when the queue was never paused, the first byte is offered at once.
    QCOMPARE(queue.msUntilSendable(later), 0);
    QVERIFY(drain(queue, later).startsWith('h'));
}

void TestTransmitQueue::pauseHoldsTheRestOfAStream() {
    TransmitQueue queue;
    queue.enqueue("abcdef");
    // Unpaced, the whole pending stream is offered at time 0.
    QCOMPARE(queue.sendable(0).toByteArray(), QByteArray("abcdef"));
    queue.consume(3);  // the line took only part of the offer

    queue.observe("\x13");
    // Bytes enqueued while paused join the unsent tail in order.
    queue.enqueue("gh");
    QVERIFY(queue.sendable(5 * ms).isEmpty());
    // The leftover 'def' plus 'gh'.
    QCOMPARE(queue.pendingSize(), 5);

    queue.observe("\x11");
    QCOMPARE(drain(queue, 6 * ms), QByteArray("defgh"));
    // An empty queue also answers -1.
    QCOMPARE(queue.msUntilSendable(6 * ms), -1);
}

void TestTransmitQueue::pacingWaitsForTheLine() {
    TransmitQueue queue(1000);  // 100 characters per second: one every 10 ms
    // With nothing enqueued yet, the answer is -1 rather than 0.
    QCOMPARE(queue.msUntilSendable(0), -1);
    queue.enqueue("abcdef");

    // Only one character is offered at time 0, and the next one is due 10 ms later.
    QCOMPARE(drain(queue, 0), QByteArray("a"));
    QCOMPARE(queue.msUntilSendable(0), 10);
    // At 4 ms the remaining wait is 10 - 4 = 6 ms, and nothing is offered yet.
    QCOMPARE(queue.msUntilSendable(4 * ms), 6);
    QVERIFY(drain(queue, 4 * ms).isEmpty());
    QCOMPARE(drain(queue, 10 * ms), QByteArray("b"));

    // A pause does not save up line time beyond the small burst the queue allows.
    queue.observe("\x13");
    // Paused at 500 ms, long after 'c' was due.
    QCOMPARE(queue.msUntilSendable(500 * ms), -1);
    queue.observe("\x11");
    // Resuming offers one character, not the hundreds of characters' worth of line time that
    // passed during the pause.
    QCOMPARE(drain(queue, 500 * ms), QByteArray("c"));
}

void TestTransmitQueue::pacedRateMatchesBaud_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("tickMs");

    QTest::newRow("1200 baud") << 1200 << 1;
    QTest::newRow("9600 baud") << 9600 << 1;
    QTest::newRow("115200 baud") << 115200 << 1;
    QTest::newRow("115200 baud, late wake-ups") << 115200 << 7;
}

void TestTransmitQueue::pacedRateMatchesBaud() {
    QFETCH(int, baud);
    QFETCH(int, tickMs);

    TransmitQueue queue(baud);
    // 200000 characters outlast the 2 s run, which sends about 23040 at 115200 baud, so the queue
    // never runs dry.
    queue.enqueue(QByteArray(200000, 'x'));
    // Ten bits per character, so 115200 baud is 11.52 characters per ms and 1200 baud is 0.12.
    const double perMs = baud / 10.0 / 1000.0;
    // The allowed burst is 10 ms of line time but at least one character: 115.2 at 115200 baud and
    // 1 at 1200.
    const double burst = std::max(1.0, perMs * 10);

    qint64 sent = 0;
    qint64 t = 0;
    int largestChunk = 0;
    // Polls every tickMs up to 2000 ms. With 7 ms ticks at 115200 baud about 80.6 characters fall
    // due per wake-up, still under the burst, so late polling must not lose rate.
    for (; t <= 2000; t += tickMs) {
        const int n = int(drain(queue, t * ms).size());
        largestChunk = std::max(largestChunk, n);
        sent += n;
    }
    // The loop ends one tick past the last poll: with 7 ms ticks it stops at 2002, and t becomes
    // 1995.
    t -= tickMs;
    // The total must reach the rate times the elapsed time, and exceed it by at most one burst
    // plus one for rounding. At 9600 baud and 2000 ms that means between 1920 and 1930 characters.
    QVERIFY2(sent >= qint64(perMs * t) && sent <= qint64(perMs * t + burst + 1),
             qPrintable(QStringLiteral("%1 characters in %2 ms").arg(sent).arg(t)));
    // No single offer may exceed the burst, whatever the spacing of the polls.
    QVERIFY(largestChunk <= int(burst));
}

QTEST_GUILESS_MAIN(TestTransmitQueue)
#include "tst_transmitqueue.moc"
