#pragma once

#include <QByteArray>

// What a UART set to one speed makes of characters sent at another: garbage, not silence. The sent bytes
// (8 data bits, no parity, one stop bit, back to back, the line idle before and after) are sampled at the
// receiver's speed from each falling edge: mid-bit for the start bit, the eight data bits and the stop bit.
// A character with a bad stop bit is delivered all the same, as a raw-mode serial port does.
class BaudMismatch {
public:
    static QByteArray received(const QByteArray& sent, int senderBaud, int receiverBaud);
};
