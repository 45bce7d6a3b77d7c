#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>

#include "SerialPort.h"
#include "VirtualClock.h"

// A scripted serial port: records what is written and answers from a script, on virtual time.
class FakeSerialPort final : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<VirtualClock> clock) : mClock(std::move(clock)) {}

    void setSettings(const QString& s) override {
        settingsHistory.append(s);
        mSettings = s;
    }
    QString settings() const override { return mSettings; }
    void setPortNumber(const QVariant& port) override { mPort = port; }
    QVariant portNumber() const override { return mPort; }
    void setHandshaking(int h) override { mHandshaking = h; }
    int handshaking() const override { return mHandshaking; }
    void setReadTimeout(int ms) override { mTimeout = ms; }
    int readTimeout() const override { return mTimeout; }
    void setBufferSizes(int receive, int transmit) override {
        receiveBuffer = receive;
        transmitBuffer = transmit;
    }
    void setOpen(bool open) override;
    bool isOpen() const override { return mOpen; }
    void write(const QByteArray& bytes) override;
    QByteArray readLine() override;
    QByteArray readAll() override;
    int bytesWaiting() override { return static_cast<int>(incoming.size()); }
    void clearInput() override {
        ++inputClears;
        incoming.clear();
        mPendingCr = false;
    }
    void clearOutput() override {}
    void setBreak(bool on) override {
        breaks.append({mClock->elapsedMs(), on});
        if (onBreak) onBreak(on);
    }

    // Queues one line the instrument sends (CR LF appended).
    void reply(const QByteArray& line) { incoming += line + "\r\n"; }
    // Every write of a command (terminator removed) is answered with these lines, in turn.
    void answer(const QByteArray& command, QList<QByteArray> lines) { script[command].append(lines); }
    // Commands as written, terminator included.
    QList<QByteArray> writes;
    // Commands written, terminator removed.
    QList<QByteArray> commands() const;

    QByteArray incoming;
    QHash<QByteArray, QList<QList<QByteArray>>>
        script;  // command → successive answers (each a list of lines)
    std::function<void(const QByteArray& written)> onWrite;
    std::function<void(bool on)> onBreak;
    bool failWrite = false;
    bool failOpen = false;
    int openCount = 0;
    int inputClears = 0;
    int receiveBuffer = 0;
    int transmitBuffer = 0;
    QStringList settingsHistory;
    QList<QPair<qint64, bool>> breaks;
    QList<int> readTimeouts;  // the time-out in force at each line read

private:
    std::shared_ptr<VirtualClock> mClock;
    QString mSettings;
    QVariant mPort = 1;
    int mHandshaking = 0;
    int mTimeout = 10000;
    bool mOpen = false;
    bool mPendingCr = false;
};
