/*
 * Opens a pseudo-terminal pair step by step: master, grant and unlock, slave name, slave, raw mode
 * on the slave, then non-blocking and close-on-exec on the master. Any failing step goes through
 * fail(), which records the call name with the system error text and closes both descriptors, so a
 * false return always leaves the object closed.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::open() {
    // Reopening releases any earlier pair and drops the previous error first.
    close();
    errorString_.clear();

    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd_ < 0) return fail("posix_openpt");
    if (::grantpt(masterFd_) != 0) return fail("grantpt");
    if (::unlockpt(masterFd_) != 0) return fail("unlockpt");

    char name[256];
    if (::ptsname_r(masterFd_, name, sizeof name) != 0) return fail("ptsname");
    slavePath_ = QString::fromLocal8Bit(name);

    slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd_ < 0) return fail("open slave");

    // Raw mode: no echo, no line editing, no CR/LF translation, so every byte reaches the other side as sent.
    termios tio{};
    if (::tcgetattr(slaveFd_, &tio) != 0) return fail("tcgetattr");
    ::cfmakeraw(&tio);
    if (::tcsetattr(slaveFd_, TCSANOW, &tio) != 0) return fail("tcsetattr");

    const int flags = ::fcntl(masterFd_, F_GETFL);
    if (flags < 0 || ::fcntl(masterFd_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
    // The slave got close-on-exec from O_CLOEXEC when opened; the master gets it here, so child
    // processes inherit neither end.
    if (::fcntl(masterFd_, F_SETFD, FD_CLOEXEC) != 0) return fail("fcntl");
    return true;
}

int PseudoTerminal::clientSpeed() const {
    termios tio{};
    if (slaveFd_ < 0 || ::tcgetattr(slaveFd_, &tio) != 0) return -1;
    static constexpr std::pair<speed_t, int> speeds[] = {
        {B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
        {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    const speed_t speed = ::cfgetospeed(&tio);
    for (const auto& [code, baud] : speeds)
        if (code == speed) return baud;
    return -1;
}

void PseudoTerminal::close() {
    if (slaveFd_ >= 0) ::close(slaveFd_);
    if (masterFd_ >= 0) ::close(masterFd_);
    slaveFd_ = -1;
    masterFd_ = -1;
    slavePath_.clear();
}

// strerror(errno) is read before close(), which could otherwise change errno.
bool PseudoTerminal::fail(const char* what) {
    errorString_ =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    close();
    return false;
}
