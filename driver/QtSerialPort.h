/*
 * Declares the Qt-backed serial port. The configuration setters record values, and the private
 * helpers put them on the port when it opens; received bytes wait in mBuffer until a read takes
 * them.
 */
#pragma once

#include <QSerialPort>
#include <memory>

#include "Clock.h"
#include "ConnectionDefaults.h"
#include "SerialPort.h"

// Real serial ports and pseudo-terminals through Qt SerialPort.
class HRV2100_EXPORT QtSerialPort final : public SerialPort {
public:
    explicit QtSerialPort(std::shared_ptr<Clock> clock);
    ~QtSerialPort() override;

    void setSettings(const QString& settings) override;
    QString settings() const override { return mSettings; }
    // Takes effect only at the next open; an open port keeps the device it already has.
    void setPortNumber(const QVariant& port) override { mPortNumber = port; }
    QVariant portNumber() const override { return mPortNumber; }
    void setHandshaking(int handshaking) override;
    int handshaking() const override { return mHandshaking; }
    // readLine reads this at each call, so a change applies from the next read.
    void setReadTimeout(int ms) override { mReadTimeout = ms; }
    int readTimeout() const override { return mReadTimeout; }
    void setBufferSizes(int receive, int transmit) override;

    void setOpen(bool open) override;
    bool isOpen() const override { return mPort.isOpen(); }

    void write(const QByteArray& bytes) override;
    QByteArray readLine() override;
    QByteArray readAll() override;
    int bytesWaiting() override;
    void clearInput() override;
    void clearOutput() override;
    void setBreak(bool on) override;

    // The device name a port number or path stands for on this platform.
    static QString deviceName(const QVariant& port);

private:
    void applySettings();
    void applyHandshaking();
    void fetch(int waitMs);
    void requireOpen() const;

    // Shared with the caller; its elapsed time sets readLine's deadline, and its processEvents
    // runs between waits.
    std::shared_ptr<Clock> mClock;
    QSerialPort mPort;
    QString mSettings = QStringLiteral("9600,n,8,1");
    QVariant mPortNumber = ConnectionDefaults::Port;
    int mHandshaking = ConnectionDefaults::Handshaking;
    int mReadTimeout = 10000;
    QByteArray mBuffer;
    // Lives alongside mBuffer and is reset whenever the buffer is cleared.
    bool mPendingCr = false;
};
