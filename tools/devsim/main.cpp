// lumora-devsim: a virtual retroreflectometer behind a pseudo-terminal, for working without hardware and for
// tests that run the real driver over a real serial path.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>

#include "PseudoTerminal.h"
#include "VirtualInstrument.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Signals only wake the poll loop through a pipe, so shutdown and clean-up happen in normal code.
bool installSignalHandlers() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(sig, &action, nullptr) != 0) return false;
    }
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void printError(const QString& message) { std::fprintf(stderr, "lumora-devsim: %s\n", qPrintable(message)); }

std::optional<int> parseCount(const QCommandLineParser& parser, const QString& option) {
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0) {
        printError(
            QStringLiteral("--%1 needs a non-negative number, got \"%2\"").arg(option, parser.value(option)));
        return std::nullopt;
    }
    return value;
}

// A convenience name for the slave device. Only our own symlinks are replaced or removed.
class LinkGuard {
public:
    LinkGuard() = default;
    ~LinkGuard() {
        if (!path_.isEmpty() && currentTarget() == target_) ::unlink(path_.constData());
    }
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;

    bool create(const QString& path, const QString& target) {
        const QByteArray linkPath = QFile::encodeName(path);
        const QByteArray linkTarget = QFile::encodeName(target);
        struct stat st {};
        if (::lstat(linkPath.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                printError(QStringLiteral("--link: %1 exists and is not a symlink").arg(path));
                return false;
            }
            ::unlink(linkPath.constData());  // left over from an earlier run
        }
        if (::symlink(linkTarget.constData(), linkPath.constData()) != 0) {
            printError(QStringLiteral("--link: cannot create %1: %2").arg(path, qt_error_string(errno)));
            return false;
        }
        path_ = linkPath;
        target_ = linkTarget;
        return true;
    }

private:
    QByteArray currentTarget() const {
        char buffer[4096];
        const ssize_t n = ::readlink(path_.constData(), buffer, sizeof buffer);
        return n < 0 ? QByteArray() : QByteArray(buffer, n);
    }

    QByteArray path_;
    QByteArray target_;
};

// Moves bytes between the pty master and the instrument until a termination signal arrives.
int serve(PseudoTerminal& pty, VirtualInstrument& instrument) {
    QByteArray pending;
    for (;;) {
        pollfd fds[2] = {
            {pty.masterFd(), static_cast<short>(POLLIN | (pending.isEmpty() ? 0 : POLLOUT)), 0},
            {signalPipe[0], POLLIN, 0},
        };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            printError(QStringLiteral("poll: %1").arg(qt_error_string(errno)));
            return 1;
        }
        if (fds[1].revents & POLLIN) return 0;

        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                pending += instrument.feed(QByteArray(buffer, n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                printError(QStringLiteral("read: %1").arg(qt_error_string(errno)));
                return 1;
            }
        }
        if (!pending.isEmpty()) {
            const ssize_t n = ::write(pty.masterFd(), pending.constData(), pending.size());
            if (n > 0) {
                pending.remove(0, n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                printError(QStringLiteral("write: %1").arg(qt_error_string(errno)));
                return 1;
            }
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora-devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Virtual retroreflectometer on a pseudo-terminal. Prints \"port: <device>\" first, "
                       "then serves the instrument protocol until SIGTERM or SIGINT."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("model"), QStringLiteral("Version texts of model 2100, 2600 or 2630 (default 2100)."),
         QStringLiteral("model")},
        {QStringLiteral("short-version"), QStringLiteral("Answer to \"GV 1\"; overrides the model."),
         QStringLiteral("text")},
        {QStringLiteral("long-version"), QStringLiteral("Answer to \"GV\"; overrides the model."),
         QStringLiteral("text")},
        {QStringLiteral("serial"), QStringLiteral("Serial number reported by GS."), QStringLiteral("text")},
        {QStringLiteral("company"), QStringLiteral("Company name reported by GC."), QStringLiteral("text")},
        {QStringLiteral("manufacturer"), QStringLiteral("Manufacturer name reported by GH."),
         QStringLiteral("text")},
        {QStringLiteral("boot-monitor"),
         QStringLiteral("Act as an instrument without application firmware.")},
        {QStringLiteral("garble"), QStringLiteral("Answer the first N commands with a protocol violation."),
         QStringLiteral("N")},
        {QStringLiteral("silent"), QStringLiteral("Never answer.")},
        {QStringLiteral("stop-after"), QStringLiteral("Stop answering after K reply lines."),
         QStringLiteral("K")},
        {QStringLiteral("command-log"), QStringLiteral("Append every received command as a line to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("link"), QStringLiteral("Also make PATH a symlink to the device while running."),
         QStringLiteral("PATH")},
    });
    parser.process(app);

    // The wire carries single Latin-1 bytes, so option texts are converted the same way.
    VirtualInstrument::Settings settings;
    if (parser.isSet(QStringLiteral("model")) &&
        !VirtualInstrument::applyModelPreset(parser.value(QStringLiteral("model")), settings)) {
        printError(QStringLiteral("unknown model \"%1\" (known: 2100, 2600, 2630)")
                       .arg(parser.value(QStringLiteral("model"))));
        return 1;
    }
    const auto latin1Option = [&parser](const char* name, QByteArray& target) {
        const QString option = QLatin1String(name);
        if (parser.isSet(option)) target = parser.value(option).toLatin1();
    };
    latin1Option("short-version", settings.shortVersion);
    latin1Option("long-version", settings.longVersion);
    latin1Option("serial", settings.serial);
    latin1Option("company", settings.company);
    latin1Option("manufacturer", settings.manufacturer);
    if (parser.isSet(QStringLiteral("boot-monitor"))) settings.mode = VirtualInstrument::Mode::BootMonitor;
    settings.silent = parser.isSet(QStringLiteral("silent"));
    if (parser.isSet(QStringLiteral("garble"))) {
        const auto count = parseCount(parser, QStringLiteral("garble"));
        if (!count) return 1;
        settings.garbleCount = *count;
    }
    if (parser.isSet(QStringLiteral("stop-after"))) {
        settings.stopAfterLines = parseCount(parser, QStringLiteral("stop-after"));
        if (!settings.stopAfterLines) return 1;
    }

    VirtualInstrument instrument(settings);

    QFile commandLog;
    if (parser.isSet(QStringLiteral("command-log"))) {
        commandLog.setFileName(parser.value(QStringLiteral("command-log")));
        if (!commandLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            printError(QStringLiteral("cannot open command log %1: %2")
                           .arg(commandLog.fileName(), commandLog.errorString()));
            return 1;
        }
        instrument.setCommandObserver([&commandLog](const QByteArray& command) {
            commandLog.write(command + '\n');
            commandLog.flush();
        });
    }

    if (!installSignalHandlers()) {
        printError(QStringLiteral("cannot install signal handlers: %1").arg(qt_error_string(errno)));
        return 1;
    }

    PseudoTerminal pty;
    if (!pty.open()) {
        printError(QStringLiteral("cannot open a pseudo-terminal: %1").arg(pty.errorString()));
        return 1;
    }

    LinkGuard link;
    if (parser.isSet(QStringLiteral("link")) &&
        !link.create(parser.value(QStringLiteral("link")), pty.slavePath()))
        return 1;

    // Whoever started us waits for this line to learn where to connect, so it goes out before anything else.
    std::printf("port: %s\n", qPrintable(pty.slavePath()));
    std::fflush(stdout);

    return serve(pty, instrument);
}
