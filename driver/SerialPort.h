#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <stdexcept>

#include "hrv2100_export.h"

// A failure of the serial layer, carrying a number and a description for the driver's Error event.
class HRV2100_EXPORT SerialPortError : public std::runtime_error {
public:
    SerialPortError(int number, const QString& description);
    int number() const { return mNumber; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    int mNumber;
};

// Error numbers of the serial layer.
enum SerialPortErrorNumber : int {
    SPE_OPEN_FAILED = 8002,
    SPE_INVALID_SETTINGS = 380,
    SPE_NOT_OPEN = 8018,
    SPE_IO = 8020,
};

// What the driver and the firmware loader need of a serial port. Bytes on the wire are single-byte
// characters; callers convert texts to and from Latin-1.
class HRV2100_EXPORT SerialPort {
public:
    virtual ~SerialPort();

    // "baud,parity letter,data bits,stop bits", e.g. "19200,n,8,1"; applied at once when open.
    virtual void setSettings(const QString& settings) = 0;
    virtual QString settings() const = 0;
    // A port number (1 = first port) or a device path; passed through untouched.
    virtual void setPortNumber(const QVariant& port) = 0;
    virtual QVariant portNumber() const = 0;
    virtual void setHandshaking(int handshaking) = 0;
    virtual int handshaking() const = 0;
    virtual void setReadTimeout(int ms) = 0;
    virtual int readTimeout() const = 0;
    virtual void setBufferSizes(int receive, int transmit) = 0;

    // Throws SerialPortError when the port cannot be opened.
    virtual void setOpen(bool open) = 0;
    virtual bool isOpen() const = 0;

    virtual void write(const QByteArray& bytes) = 0;
    // The next line without its line end (CR, LF or CR LF); empty when none arrived within the read
    // time-out. Empty lines on the wire carry nothing and are skipped.
    virtual QByteArray readLine() = 0;
    // Everything received so far, without waiting.
    virtual QByteArray readAll() = 0;
    virtual int bytesWaiting() = 0;
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;
    virtual void setBreak(bool on) = 0;

    void writeText(const QString& text) { write(text.toLatin1()); }
};

// Takes one line off the front of `buffer`. `pendingCr` remembers a CR that ended the previous line,
// so that its LF arriving later is not taken for an empty line.
HRV2100_EXPORT bool takeLine(QByteArray& buffer, bool& pendingCr, QByteArray& line);
