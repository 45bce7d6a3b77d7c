#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "SerialPort.h"

// A port whose every read takes the next line of the fuzz input, whatever was written before; nothing ever
// clears it, since the input stands for replies still to come. A line starting with '!' counts as waiting
// (an unasked complaint) for as long as it is the next one.
class ReplyStreamPort final : public SerialPort {
public:
    explicit ReplyStreamPort(QByteArray input) : mInput(std::move(input)) {}

    void setSettings(const QString& settings) override { mSettings = settings; }
    QString settings() const override { return mSettings; }
    void setPortNumber(const QVariant& port) override { mPort = port; }
    QVariant portNumber() const override { return mPort; }
    void setHandshaking(int handshaking) override { mHandshaking = handshaking; }
    int handshaking() const override { return mHandshaking; }
    void setReadTimeout(int ms) override { mTimeout = ms; }
    int readTimeout() const override { return mTimeout; }
    void setBufferSizes(int, int) override {}
    void setOpen(bool open) override { mOpen = open; }
    bool isOpen() const override { return mOpen; }
    void write(const QByteArray&) override { requireOpen(); }
    QByteArray readLine() override {
        requireOpen();
        QByteArray line;
        return takeLine(mInput, mPendingCr, line) ? line : QByteArray();
    }
    // The next line with its line end, or the rest when no line end follows.
    QByteArray readAll() override {
        requireOpen();
        qsizetype end = 0;
        while (end < mInput.size() && mInput[end] != '\n') ++end;
        const QByteArray piece = mInput.left(end + 1);
        mInput.remove(0, piece.size());
        mPendingCr = false;
        return piece;
    }
    int bytesWaiting() override { return mInput.startsWith('!') ? static_cast<int>(mInput.size()) : 0; }
    void clearInput() override {}
    void clearOutput() override {}
    void setBreak(bool) override { requireOpen(); }

private:
    void requireOpen() const {
        if (!mOpen) throw SerialPortError(SPE_NOT_OPEN, QStringLiteral("The port is not open"));
    }

    QByteArray mInput;
    bool mPendingCr = false;
    QString mSettings;
    QVariant mPort;
    int mHandshaking = 0;
    int mTimeout = 1000;
    bool mOpen = false;
};
