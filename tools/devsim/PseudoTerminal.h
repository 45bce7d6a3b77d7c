#pragma once

#include <QString>

// A pty pair whose master side is the instrument's end of the cable; clients open slavePath() like any
// serial port. The slave stays open here as well for the object's whole life: otherwise the master would
// see EIO/hang-up each time the last client closes, and a reconnecting client would find a dead line.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair with the slave in raw mode and the master non-blocking.
    bool open();
    void close();

    bool isOpen() const { return masterFd_ >= 0; }
    int masterFd() const { return masterFd_; }
    QString slavePath() const { return slavePath_; }
    QString errorString() const { return errorString_; }
    // The line speed the client set on its side, in baud; -1 when it cannot be read.
    int clientSpeed() const;

private:
    bool fail(const char* what);

    int masterFd_ = -1;
    int slaveFd_ = -1;
    QString slavePath_;
    QString errorString_;
};
