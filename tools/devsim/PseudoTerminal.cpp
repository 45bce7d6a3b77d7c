#include "PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::open() {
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
    if (::fcntl(masterFd_, F_SETFD, FD_CLOEXEC) != 0) return fail("fcntl");
    return true;
}

void PseudoTerminal::close() {
    if (slaveFd_ >= 0) ::close(slaveFd_);
    if (masterFd_ >= 0) ::close(masterFd_);
    slaveFd_ = -1;
    masterFd_ = -1;
    slavePath_.clear();
}

bool PseudoTerminal::fail(const char* what) {
    errorString_ =
        QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    close();
    return false;
}
