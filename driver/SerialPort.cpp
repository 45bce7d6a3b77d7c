/*
 * Defines the serial error's constructor and takeLine, which cuts lines ended by CR, LF or CR LF
 * off the front of a receive buffer, as ReplyStreamPort uses it.
 */
#include "SerialPort.h"

SerialPortError::SerialPortError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), mNumber(number) {}

SerialPort::~SerialPort() = default;

bool takeLine(QByteArray& buffer, bool& pendingCr, QByteArray& line) {
    for (;;) {
        // pendingCr stays set while the buffer is empty, so a CR at the end of one chunk and an LF
        // at the start of the next make a single line end.
        if (pendingCr && !buffer.isEmpty()) {
            if (buffer.startsWith('\n')) buffer.remove(0, 1);
            pendingCr = false;
        }
        qsizetype end = -1;
        for (qsizetype i = 0; i < buffer.size(); ++i) {
            if (buffer[i] == '\r' || buffer[i] == '\n') {
                end = i;
                break;
            }
        }
        if (end < 0) return false;
        line = buffer.left(end);
        if (buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n') {
            buffer.remove(0, end + 2);
        } else {
            pendingCr = buffer[end] == '\r';
            buffer.remove(0, end + 1);
        }
        // An empty line, such as a lone LF, is dropped and the loop looks for the next line.
        if (!line.isEmpty()) return true;
    }
}
