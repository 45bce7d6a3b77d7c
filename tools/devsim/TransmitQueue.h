#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Bytes waiting to leave the instrument. They are released no faster than the line's character rate (a
// token bucket; 10 bits per character) and held while the host has paused the output with XOFF. Time comes
// in as an argument, so tests run it on made-up clocks.
class TransmitQueue {
public:
    static constexpr char xon = 0x11;
    static constexpr char xoff = 0x13;

    // baud 0: unpaced, everything may go at once.
    explicit TransmitQueue(int baud = 0);
    // A new line speed from now on; 0 ends the pacing.
    void setBaud(int baud);

    // Follows the flow-control bytes in received input; the last one wins.
    void observe(QByteArrayView received);
    bool paused() const { return paused_; }

    void enqueue(const QByteArray& bytes);
    qsizetype pendingSize() const { return buffer_.size() - head_; }

    // The front of the queue that may be written at nowNs (nanoseconds on a monotonic clock).
    QByteArrayView sendable(qint64 nowNs);
    // Drops count bytes that sendable() offered and that were written.
    void consume(qsizetype count);

    // Milliseconds until sendable() offers something: 0 now, -1 when only input can change it.
    int msUntilSendable(qint64 nowNs) const;

private:
    double tokensAt(qint64 nowNs) const;

    double charsPerSecond_ = 0;  // 0: unpaced
    double capacity_ = 0;
    double tokens_ = 0;
    qint64 lastNs_ = 0;
    bool started_ = false;
    bool paused_ = false;
    QByteArray buffer_;
    qsizetype head_ = 0;  // start of the unsent part; spares a copy of the tail per write
};
