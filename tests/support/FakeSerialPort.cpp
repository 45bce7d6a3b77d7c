/*
 * Simulates a scripted serial port: opening can be made to fail, and each write is recorded,
 * stripped of its trailing CR and LF, and looked up in the script, whose next answer is queued as
 * incoming lines. Reads take whole lines from that queue; when none is there, the virtual clock
 * advances by the read time-out.
 */
#include "FakeSerialPort.h"

void FakeSerialPort::setOpen(bool open) {
    if (open && failOpen)
        throw SerialPortError(SPE_OPEN_FAILED, QStringLiteral("Cannot open port: no such device"));
    // The count rises only on a change from closed to open, so calling setOpen(true) twice counts
    // once.
    if (open && !mOpen) ++openCount;
    mOpen = open;
}

void FakeSerialPort::write(const QByteArray& bytes) {
    if (!mOpen) throw SerialPortError(SPE_NOT_OPEN, QStringLiteral("The port is not open"));
    if (failWrite) throw SerialPortError(SPE_IO, QStringLiteral("Write failed: device removed"));
    writes.append(bytes);
    QByteArray command = bytes;
    while (command.endsWith('\r') || command.endsWith('\n')) command.chop(1);
    auto it = script.find(command);
    if (it != script.end() && !it->isEmpty()) {
        // The last answer keeps being given once the others are used up.
        const QList<QByteArray> lines = it->size() > 1 ? it->takeFirst() : it->first();
        for (const QByteArray& line : lines) reply(line);
    }
    // The hook runs after the scripted reply is queued, so it sees those lines already in
    // incoming.
    if (onWrite) onWrite(command);
}

QByteArray FakeSerialPort::readLine() {
    if (!mOpen) throw SerialPortError(SPE_NOT_OPEN, QStringLiteral("The port is not open"));
    readTimeouts.append(mTimeout);
    QByteArray line;
    if (takeLine(incoming, mPendingCr, line)) return line;
    // With no whole line waiting, the read uses up its full time-out on the virtual clock and
    // returns an empty line.
    mClock->sleepMs(mTimeout);
    return {};
}

QByteArray FakeSerialPort::readAll() {
    QByteArray all;
    // Swapping hands over every pending byte and leaves incoming empty in one step.
    all.swap(incoming);
    return all;
}

QList<QByteArray> FakeSerialPort::commands() const {
    QList<QByteArray> result;
    for (QByteArray w : writes) {
        while (w.endsWith('\r') || w.endsWith('\n')) w.chop(1);
        result.append(w);
    }
    return result;
}
