/*
 * Wraps a real QtSerialPort built with the given clock and passes every SerialPort call straight
 * through to it, with no state of its own. A subclass overrides only the calls it wants to watch
 * or shape, and calls the real port itself for the rest of the work, for example recording bytes
 * before writing them.
 */
#pragma once

#include <memory>

#include "QtSerialPort.h"

// The real port with every operation passed through, for tests and benchmarks that watch or shape the
// traffic by overriding a few of them.
class ForwardingSerialPort : public SerialPort {
public:
    // The clock is moved into the real port; this class keeps no copy of it.
    explicit ForwardingSerialPort(std::shared_ptr<Clock> clock) : mPort(std::move(clock)) {}
    void setSettings(const QString& s) override { mPort.setSettings(s); }
    QString settings() const override { return mPort.settings(); }
    void setPortNumber(const QVariant& p) override { mPort.setPortNumber(p); }
    QVariant portNumber() const override { return mPort.portNumber(); }
    void setHandshaking(int h) override { mPort.setHandshaking(h); }
    int handshaking() const override { return mPort.handshaking(); }
    void setReadTimeout(int ms) override { mPort.setReadTimeout(ms); }
    int readTimeout() const override { return mPort.readTimeout(); }
    void setBufferSizes(int r, int t) override { mPort.setBufferSizes(r, t); }
    void setOpen(bool open) override { mPort.setOpen(open); }
    bool isOpen() const override { return mPort.isOpen(); }
    void write(const QByteArray& bytes) override { mPort.write(bytes); }
    QByteArray readLine() override { return mPort.readLine(); }
    QByteArray readAll() override { return mPort.readAll(); }
    int bytesWaiting() override { return mPort.bytesWaiting(); }
    void clearInput() override { mPort.clearInput(); }
    void clearOutput() override { mPort.clearOutput(); }
    void setBreak(bool on) override { mPort.setBreak(on); }

protected:
    // Protected so that an override can reach the real port directly.
    QtSerialPort mPort;
};
