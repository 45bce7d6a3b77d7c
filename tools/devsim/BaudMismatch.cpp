#include "BaudMismatch.h"

#include <cmath>
#include <vector>

QByteArray BaudMismatch::received(const QByteArray& sent, int senderBaud, int receiverBaud) {
    if (sent.isEmpty() || senderBaud <= 0 || receiverBaud <= 0) return {};
    if (senderBaud == receiverBaud) return sent;

    // The line level bit by bit at the sender's speed: start bit, data least significant first, stop bit.
    std::vector<bool> bits;
    bits.reserve(size_t(sent.size()) * 10);
    for (char c : sent) {
        bits.push_back(false);
        for (int i = 0; i < 8; ++i) bits.push_back((static_cast<quint8>(c) >> i) & 1);
        bits.push_back(true);
    }
    const double senderBit = 1.0 / senderBaud;
    const double receiverBit = 1.0 / receiverBaud;
    const double end = bits.size() * senderBit;
    // Sampled a hair inside a sender bit, so that a sample on a boundary does not depend on rounding.
    auto level = [&](double t) {
        const auto index = static_cast<qsizetype>(std::floor(t / senderBit + 1e-9));
        return index < 0 || index >= qsizetype(bits.size()) ? true : bool(bits[size_t(index)]);
    };
    // The next time from t on where the line is low: t itself or the start of a low sender bit.
    auto nextLow = [&](double t) -> double {
        if (!level(t)) return t;
        for (auto i = static_cast<qsizetype>(std::floor(t / senderBit + 1e-9)) + 1;
             i < qsizetype(bits.size()); ++i)
            if (!bits[size_t(i)]) return i * senderBit;
        return -1;
    };

    QByteArray out;
    double t = 0;
    while (t < end) {
        const double start = nextLow(t);
        if (start < 0) break;
        if (level(start + 0.5 * receiverBit)) {  // a glitch, not a start bit
            t = start + 0.5 * receiverBit;
            continue;
        }
        quint8 byte = 0;
        for (int i = 0; i < 8; ++i)
            if (level(start + (1.5 + i) * receiverBit)) byte |= quint8(1u << i);
        out.append(static_cast<char>(byte));
        t = start + 9.5 * receiverBit;
        // After a bad stop bit the receiver waits for the line to go high before it looks for a start bit.
        while (t < end && !level(t)) t += senderBit;
    }
    return out;
}
