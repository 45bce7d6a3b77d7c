#include "TransmitQueue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double bitsPerCharacter = 10;
// A few milliseconds of line time may go in one burst: smooth enough for a host watching its buffer, and
// enough slack that a late poll wake-up does not slow the line down.
constexpr double burstNs = 10e6;

}  // namespace

TransmitQueue::TransmitQueue(int baud) {
    if (baud <= 0) return;
    charsPerSecond_ = baud / bitsPerCharacter;
    capacity_ = std::max(1.0, charsPerSecond_ * burstNs / 1e9);
    tokens_ = capacity_;
}

void TransmitQueue::setBaud(int baud) {
    const bool wasPaced = charsPerSecond_ > 0;
    charsPerSecond_ = baud > 0 ? baud / bitsPerCharacter : 0;
    if (charsPerSecond_ == 0) return;
    capacity_ = std::max(1.0, charsPerSecond_ * burstNs / 1e9);
    tokens_ = wasPaced ? std::min(tokens_, capacity_) : capacity_;
}

void TransmitQueue::observe(QByteArrayView received) {
    for (char c : received) {
        if (c == xoff) paused_ = true;
        if (c == xon) paused_ = false;
    }
}

void TransmitQueue::enqueue(const QByteArray& bytes) { buffer_.append(bytes); }

double TransmitQueue::tokensAt(qint64 nowNs) const {
    if (!started_) return tokens_;
    return std::min(capacity_,
                    tokens_ + double(std::max<qint64>(0, nowNs - lastNs_)) * charsPerSecond_ / 1e9);
}

QByteArrayView TransmitQueue::sendable(qint64 nowNs) {
    const qsizetype pending = pendingSize();
    if (paused_ || pending == 0) return {};
    const QByteArrayView front(buffer_.constData() + head_, pending);
    if (charsPerSecond_ == 0) return front;

    tokens_ = tokensAt(nowNs);
    lastNs_ = nowNs;
    started_ = true;
    return front.first(std::min<qsizetype>(pending, qsizetype(tokens_)));
}

void TransmitQueue::consume(qsizetype count) {
    count = std::min(count, pendingSize());
    head_ += count;
    if (charsPerSecond_ > 0) tokens_ = std::max(0.0, tokens_ - double(count));
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ >= 65536 && head_ * 2 >= buffer_.size()) {
        buffer_.remove(0, head_);
        head_ = 0;
    }
}

int TransmitQueue::msUntilSendable(qint64 nowNs) const {
    if (paused_ || pendingSize() == 0) return -1;
    if (charsPerSecond_ == 0) return 0;
    const double missing = 1.0 - tokensAt(nowNs);
    if (missing <= 0) return 0;
    // The small allowance keeps rounding noise from adding a whole millisecond.
    return std::max(1, int(std::ceil(missing * 1e3 / charsPerSecond_ - 1e-6)));
}
