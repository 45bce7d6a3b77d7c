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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "BaudMismatch.h"
#include "DatabaseGenerator.h"
#include "LumoraVersion.h"
#include "PseudoTerminal.h"
#include "RecordsFile.h"
#include "TransmitQueue.h"
#include "VirtualInstrument.h"

namespace {

// serve() polls the read end and the signal handler writes to the write end; both stay -1 until
// installSignalHandlers() succeeds.
int signalPipe[2] = {-1, -1};

// Does nothing but write one byte, a call allowed in a signal handler, and restores errno so the
// interrupted code does not see the write's error. The write end is non-blocking, so a full pipe
// makes the write fail instead of hanging, and a byte already waiting wakes poll() just as well.
void onTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Signals only wake the poll loop through a pipe, so shutdown and clean-up happen in normal code.
bool installSignalHandlers() {
    // O_CLOEXEC keeps the pipe out of any child process; O_NONBLOCK serves the handler above.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // No further signals are blocked while the handler runs. Without SA_RESTART, a signal breaks
    // poll() with EINTR, which serve() retries before it sees the pipe byte.
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(sig, &action, nullptr) != 0) return false;
    }
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void printError(const QString& message) { std::fprintf(stderr, "lumora-devsim: %s\n", qPrintable(message)); }

// Accepts only an integer of 0 or more. Otherwise it prints which option got which text and
// returns nullopt, and every caller then ends main with status 1.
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
    // Removes the link only if it still points at the target it was created with, so a link
    // someone has replaced since survives; path_ stays empty when create() failed or never ran.
    ~LinkGuard() {
        if (!path_.isEmpty() && currentTarget() == target_) ::unlink(path_.constData());
    }
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;

    bool create(const QString& path, const QString& target) {
        const QByteArray linkPath = QFile::encodeName(path);
        const QByteArray linkTarget = QFile::encodeName(target);
        struct stat st {};
        // lstat() looks at the link itself, so even a dangling symlink from an earlier run is
        // found and replaced rather than followed.
        if (::lstat(linkPath.constData(), &st) == 0) {
            // A regular file, directory or device at the path is never touched.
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
        // Stored only after success, so a failed create() leaves nothing for the destructor to
        // remove.
        path_ = linkPath;
        target_ = linkTarget;
        return true;
    }

private:
    QByteArray currentTarget() const {
        char buffer[4096];
        // readlink() does not terminate the text, so the returned length is used; an error yields
        // an empty text, which matches no target.
        const ssize_t n = ::readlink(path_.constData(), buffer, sizeof buffer);
        return n < 0 ? QByteArray() : QByteArray(buffer, n);
    }

    QByteArray path_;
    QByteArray target_;
};

// steady_clock does not move when the system time is set, so the pacing sees only real elapsed
// time.
qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How the line behaves beyond the protocol.
struct LineOptions {
    bool paced = false;             // replies at the instrument's line speed
    bool checkClientSpeed = false;  // bytes sent or read at another speed than the instrument's are garbage
    // serve() returns once the boot loader has received this many flash blocks.
    std::optional<int> hangUpAfterBlocks;
    std::optional<int> hangUpAfterLines;  // once the instrument's Kth reply line has left
};

// Moves bytes between the pty master and the instrument until a termination signal arrives. Replies wait in
// the transmit queue, which paces them and holds them while the host has sent XOFF. What the host sends is
// taken as it comes: pacing it here would only let the host run ahead into the pty's own buffer of some
// 64 KiB, far beyond a serial port's few KiB, so that its next command would reach the instrument seconds
// late. The loop sleeps in poll() until input arrives, the pty takes more output or the line may carry the
// next characters.
int serve(PseudoTerminal& pty, VirtualInstrument& instrument, TransmitQueue& queue, TransmitQueue& received,
          const LineOptions& options) {
    // Reads stop while this many input bytes wait unprocessed, so any further backlog stays in the
    // pty instead of growing here; each read also takes at most this many bytes.
    constexpr qsizetype receiveBacklog = 256;
    // Set when a write finds the pty full; writing then pauses, and poll() waits for POLLOUT to
    // clear the flag.
    bool ptyFull = false;
    // XON and XOFF from the host pause and resume the reply queue; the reference stays valid
    // because the queue outlives this loop.
    instrument.setFlowControlObserver([&queue](char byte) { queue.observe(QByteArrayView(&byte, 1)); });
    // The rate last given to the queue, so that changes of line speed are noticed.
    int speed = instrument.lineSpeed();
    for (;;) {
        // received is built unpaced and never observes flow control, so this yields every byte the
        // reads below have put into it.
        const QByteArrayView arrived = received.sendable(monotonicNs());
        if (!arrived.isEmpty()) {
            // Copied before consume(), which may clear or compact the buffer the view points into.
            const QByteArray bytes = arrived.toByteArray();
            received.consume(bytes.size());
            // A reply leaves at the speed in force when its command came in; a client at another speed
            // reads garbage.
            const int replySpeed = instrument.lineSpeed();
            QByteArray reply = instrument.feed(bytes);
            const int client = pty.clientSpeed();
            // A client speed of 0 or less counts as unknown and leaves the reply as it is.
            if (options.checkClientSpeed && client > 0 && client != replySpeed)
                reply = BaudMismatch::received(reply, replySpeed, client);
            queue.enqueue(reply);
            // Only with --baud. From here on the queue releases every byte still waiting, this
            // reply included, at the instrument's new character rate.
            if (options.paced && instrument.lineSpeed() != speed) {
                speed = instrument.lineSpeed();
                queue.setBaud(speed);
            }
            // Checked after each processed chunk; returning here leaves any queued reply
            // unwritten, as a cut line would.
            if (options.hangUpAfterBlocks &&
                instrument.bootLoader().blocksReceived() >= *options.hangUpAfterBlocks) {
                printError(QStringLiteral("hanging up after %1 flash blocks")
                               .arg(instrument.bootLoader().blocksReceived()));
                return 0;
            }
        }
        // While the pty is full, no write is tried until POLLOUT arrives.
        if (!ptyFull) {
            const QByteArrayView chunk = queue.sendable(monotonicNs());
            if (!chunk.isEmpty()) {
                const ssize_t n = ::write(pty.masterFd(), chunk.data(), size_t(chunk.size()));
                if (n > 0) {
                    // A partial write consumes only the bytes the pty took; the rest is offered
                    // again on the next pass.
                    queue.consume(n);
                    // Hangs up only once the queue is empty, so the Kth line and every line before
                    // it have been written; main() caps stopAfterLines, so no later line is
                    // queued.
                    if (options.hangUpAfterLines && instrument.linesSent() >= *options.hangUpAfterLines &&
                        queue.pendingSize() == 0) {
                        printError(
                            QStringLiteral("hanging up after %1 reply lines").arg(instrument.linesSent()));
                        return 0;
                    }
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    // EAGAIN marks the pty as full; EINTR and a write of 0 bytes simply try again
                    // on the next pass.
                    ptyFull = true;
                } else if (n < 0 && errno != EINTR) {
                    printError(QStringLiteral("write: %1").arg(qt_error_string(errno)));
                    return 1;
                }
            }
        }

        // Waits no longer than the sooner of the two queues needs. Trace: reply queue 3 ms and
        // received -1 gives 3; reply queue -1 (empty, paused or pty full) and received 0 gives 0;
        // -1 from both waits for input, POLLOUT or a signal.
        int timeout = ptyFull ? -1 : queue.msUntilSendable(monotonicNs());
        const int receiveTimeout = received.msUntilSendable(monotonicNs());
        if (receiveTimeout >= 0 && (timeout < 0 || receiveTimeout < timeout)) timeout = receiveTimeout;
        const bool readMore = received.pendingSize() < receiveBacklog;
        pollfd fds[2] = {
            {pty.masterFd(), static_cast<short>((readMore ? POLLIN : 0) | (ptyFull ? POLLOUT : 0)), 0},
            {signalPipe[0], POLLIN, 0},
        };
        // EINTR is the usual result when a signal arrived; the next poll() then sees the handler's
        // pipe byte.
        if (::poll(fds, 2, timeout) < 0) {
            if (errno == EINTR) continue;
            printError(QStringLiteral("poll: %1").arg(qt_error_string(errno)));
            return 1;
        }
        // A termination signal ends serving at once, and input that is still waiting is left
        // unprocessed.
        if (fds[1].revents & POLLIN) return 0;
        if (fds[0].revents & POLLOUT) ptyFull = false;

        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            // Each read takes at most receiveBacklog bytes, so received holds fewer than 512
            // bytes: under 256 before the read plus up to 256 from it.
            const ssize_t n =
                ::read(pty.masterFd(), buffer, size_t(std::min<qsizetype>(sizeof buffer, receiveBacklog)));
            if (n > 0) {
                QByteArray bytes(buffer, n);
                // A UART at another speed than the sender's makes garbage of the characters.
                const int client = pty.clientSpeed();
                // The argument order is the reverse of the reply case above: here the client's
                // speed comes first and the instrument's second.
                if (options.checkClientSpeed && client > 0 && client != instrument.lineSpeed())
                    bytes = BaudMismatch::received(bytes, client, instrument.lineSpeed());
                received.enqueue(bytes);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // EAGAIN and EINTR are retried on the next pass, as is a read of 0 bytes; any
                // other error ends serving with status 1.
                printError(QStringLiteral("read: %1").arg(qt_error_string(errno)));
                return 1;
            }
        }
    }
}

// Flash writes go out as [start, end] pairs and display lines as Latin-1 text, for the state file.
QJsonObject bootLoaderState(const BootLoaderSimulation& bootLoader) {
    QJsonArray writes;
    for (const BootLoaderSimulation::FlashWrite& write : bootLoader.writes())
        writes.append(QJsonArray{double(write.start), double(write.end)});
    QJsonArray display;
    for (const QByteArray& line : bootLoader.display()) display.append(QString::fromLatin1(line));
    return {
        {QStringLiteral("generation"), bootLoader.generation()},
        {QStringLiteral("blocksReceived"), bootLoader.blocksReceived()},
        {QStringLiteral("flashWrites"), writes},
        {QStringLiteral("display"), display},
    };
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves an earlier dump as it was; a short write counts as a failure.
bool writeFlash(const QString& path, const BootLoaderSimulation& bootLoader) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bootLoader.flash()) == bootLoader.flash().size() &&
        file.commit())
        return true;
    printError(QStringLiteral("cannot write flash dump %1: %2").arg(path, file.errorString()));
    return false;
}

// Gathers the commands, database counts, mode, line speed and boot loader state into one JSON
// object, written in the same replace-on-commit way as the flash dump.
bool writeState(const QString& path, const VirtualInstrument& instrument, const QStringList& commands) {
    const VirtualInstrument::Statistics& stats = instrument.statistics();
    const QJsonObject state{
        {QStringLiteral("generation"), instrument.generation()},
        {QStringLiteral("commands"), QJsonArray::fromStringList(commands)},
        {QStringLiteral("recordsRemaining"), instrument.database().liveRecordCount()},
        {QStringLiteral("recordsDeleted"), stats.recordsDeleted},
        {QStringLiteral("recordsPurged"), stats.recordsPurged},
        {QStringLiteral("seriesRemaining"), int(instrument.database().series.size())},
        {QStringLiteral("seriesDeleted"), stats.seriesDeleted},
        {QStringLiteral("mode"), instrument.mode() == VirtualInstrument::Mode::Application
                                     ? QStringLiteral("application")
                                     : QStringLiteral("boot-monitor")},
        {QStringLiteral("lineSpeed"), instrument.lineSpeed()},
        {QStringLiteral("bootLoader"), bootLoaderState(instrument.bootLoader())},
    };
    QSaveFile file(path);
    // An error while writing also makes commit() fail, so the check on commit() catches it.
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(state).toJson()) >= 0 && file.commit())
        return true;
    printError(QStringLiteral("cannot write state file %1: %2").arg(path, file.errorString()));
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora-devsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Virtual retroreflectometer on a pseudo-terminal. Prints \"port: <device>\" first, "
                       "then serves the instrument protocol until SIGTERM or SIGINT."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("model"),
         QStringLiteral("Version texts of model 2100 (firmware 1.12: record commands), 2600 or 2630 "
                        "(firmware 2.x: database image). Default 2100."),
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
        {QStringLiteral("garble-from"),
         QStringLiteral("With --garble: answer the first K commands normally."), QStringLiteral("K")},
        {QStringLiteral("xoff-after"),
         QStringLiteral("After K reply lines send XOFF and never anything again, not even XON."),
         QStringLiteral("K")},
        {QStringLiteral("noise-at"),
         QStringLiteral("Change one character of the Kth reply line (1 = the first)."), QStringLiteral("K")},
        {QStringLiteral("hang-up-after-lines"),
         QStringLiteral("Close the line and exit once K reply lines have left."), QStringLiteral("K")},
        {QStringLiteral("command-log"), QStringLiteral("Append every received command as a line to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("link"), QStringLiteral("Also make PATH a symlink to the device while running."),
         QStringLiteral("PATH")},
        {QStringLiteral("records"), QStringLiteral("Load the measurement database from a JSON file."),
         QStringLiteral("FILE")},
        {QStringLiteral("generate"), QStringLiteral("Fill the database with N generated measurements."),
         QStringLiteral("N")},
        {QStringLiteral("write-records"),
         QStringLiteral("Write the database as loaded or generated to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("image-format-error"),
         QStringLiteral("Put a damaged measurement (RL 0xFFFF) into the database image.")},
        {QStringLiteral("ignore-cd"),
         QStringLiteral("Take \"CD\" without deleting anything, as if its time text were not understood.")},
        {QStringLiteral("silent-from-deletion"),
         QStringLiteral("Do not carry out the first CM, PM or CD, and answer nothing from it on.")},
        {QStringLiteral("baud"),
         QStringLiteral("Send at most N/10 characters per second, like a serial line (0: unpaced)."),
         QStringLiteral("N")},
        {QStringLiteral("state"),
         QStringLiteral("On exit write commands received and database changes to FILE as JSON."),
         QStringLiteral("FILE")},
        {QStringLiteral("fbl-version"),
         QStringLiteral(
             "Version of the flash boot loader, e.g. 2.10 (default) or 1.50; below 2.00 it is generation 1."),
         QStringLiteral("X.YY")},
        {QStringLiteral("no-fbl"), QStringLiteral("No flash boot loader: the boot monitor answers nothing.")},
        {QStringLiteral("blank-check-fails"), QStringLiteral("Erasing the flash fails.")},
        {QStringLiteral("complain-after"),
         QStringLiteral("Send a line back after the Kth flash block or record of a pass."),
         QStringLiteral("K")},
        {QStringLiteral("wrong-checksum"),
         QStringLiteral("Report a flash checksum that does not match the flash.")},
        {QStringLiteral("hang-up-after"),
         QStringLiteral("Close the line and exit once N flash blocks or records have arrived."),
         QStringLiteral("N")},
        {QStringLiteral("swap-file-after-erase"),
         QStringLiteral("When the flash is erased, move NEW over FILE (\"-\" for NEW: delete FILE), once."),
         QStringLiteral("NEW:FILE")},
        {QStringLiteral("lose-bytes"),
         QStringLiteral(
             "The line loses COUNT bytes of what the client sends, from byte FROM on (0 = the first)."),
         QStringLiteral("FROM:COUNT")},
        {QStringLiteral("check-line-speed"),
         QStringLiteral(
             "Make garbage of what the client sends or reads at another speed than the instrument's.")},
        {QStringLiteral("flash-dump"), QStringLiteral("On exit write the 512 KiB flash memory to FILE."),
         QStringLiteral("FILE")},
    });
    // Prints help or version and exits, or exits on an unknown option, before anything else runs.
    parser.process(app);

    // The wire carries single Latin-1 bytes, so option texts are converted the same way.
    VirtualInstrument::Settings settings;
    // The preset goes in first, so --short-version and --long-version, applied after it, override
    // its texts.
    if (parser.isSet(QStringLiteral("model")) &&
        !VirtualInstrument::applyModelPreset(parser.value(QStringLiteral("model")), settings)) {
        printError(QStringLiteral("unknown model \"%1\" (known: 2100, 2600, 2630)")
                       .arg(parser.value(QStringLiteral("model"))));
        return 1;
    }
    const auto latin1Option = [&parser](const char* name, QByteArray& target) {
        const QString option = QLatin1String(name);
        // toLatin1() cannot keep characters outside Latin-1, so option texts containing them do
        // not arrive intact.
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
        // The optional is stored as parseCount() returns it; nullopt means the error has already
        // been printed.
        settings.stopAfterLines = parseCount(parser, QStringLiteral("stop-after"));
        if (!settings.stopAfterLines) return 1;
    }
    settings.ignoreSeriesDeletion = parser.isSet(QStringLiteral("ignore-cd"));
    settings.silentFromDeletion = parser.isSet(QStringLiteral("silent-from-deletion"));
    if (parser.isSet(QStringLiteral("garble-from"))) {
        const auto from = parseCount(parser, QStringLiteral("garble-from"));
        if (!from) return 1;
        settings.garbleFrom = *from;
    }
    if (parser.isSet(QStringLiteral("noise-at"))) {
        settings.noiseAtLine = parseCount(parser, QStringLiteral("noise-at"));
        if (!settings.noiseAtLine) return 1;
    }
    if (parser.isSet(QStringLiteral("xoff-after"))) {
        settings.xoffAfterLines = parseCount(parser, QStringLiteral("xoff-after"));
        if (!settings.xoffAfterLines) return 1;
    }

    settings.imageFormatError = parser.isSet(QStringLiteral("image-format-error"));
    // Both options would fill the database, so only one of them may be given.
    if (parser.isSet(QStringLiteral("records")) && parser.isSet(QStringLiteral("generate"))) {
        printError(QStringLiteral("--records and --generate exclude each other"));
        return 1;
    }
    if (parser.isSet(QStringLiteral("records"))) {
        QString error;
        const auto database = RecordsFile::read(parser.value(QStringLiteral("records")), error);
        if (!database) {
            printError(
                QStringLiteral("--records %1: %2").arg(parser.value(QStringLiteral("records")), error));
            return 1;
        }
        // The loaded database replaces the default one in settings.
        settings.database = *database;
    }
    if (parser.isSet(QStringLiteral("generate"))) {
        const auto count = parseCount(parser, QStringLiteral("generate"));
        if (!count) return 1;
        if (*count > DatabaseGenerator::maxMeasurements) {
            printError(QStringLiteral("--generate takes at most %1").arg(DatabaseGenerator::maxMeasurements));
            return 1;
        }
        settings.database = DatabaseGenerator::generate(*count);
    }
    // Written before serving, so the file shows the database the run starts with; without
    // --records or --generate it is the default database.
    if (parser.isSet(QStringLiteral("write-records"))) {
        QString error;
        if (!RecordsFile::write(parser.value(QStringLiteral("write-records")), settings.database, error)) {
            printError(QStringLiteral("--write-records: %1").arg(error));
            return 1;
        }
    }
    int baud = 0;
    if (parser.isSet(QStringLiteral("baud"))) {
        const auto value = parseCount(parser, QStringLiteral("baud"));
        if (!value) return 1;
        baud = *value;
    }
    // The boot loader's normal speed follows --baud, so lineSpeed() and the pacing start out
    // agreeing; without --baud the boot loader keeps its own default.
    if (baud > 0) settings.bootLoader.normalSpeed = baud;
    if (parser.isSet(QStringLiteral("fbl-version"))) {
        const QByteArray version = parser.value(QStringLiteral("fbl-version")).toLatin1();
        // Exactly two dot-separated integers are accepted: "2.10" and "1.50" pass, while "2",
        // "2.1.0" and "2.x" fail; the text is stored as given.
        const QByteArrayList parts = version.split('.');
        bool majorOk = false, minorOk = false;
        if (parts.size() == 2) {
            parts[0].toInt(&majorOk);
            parts[1].toInt(&minorOk);
        }
        if (!majorOk || !minorOk) {
            printError(QStringLiteral("--fbl-version needs MAJOR.MINOR, got \"%1\"")
                           .arg(QString::fromLatin1(version)));
            return 1;
        }
        settings.bootLoader.version = version;
    }
    settings.bootLoader.absent = parser.isSet(QStringLiteral("no-fbl"));
    settings.bootLoader.blankCheckFails = parser.isSet(QStringLiteral("blank-check-fails"));
    settings.bootLoader.wrongChecksum = parser.isSet(QStringLiteral("wrong-checksum"));
    if (parser.isSet(QStringLiteral("complain-after"))) {
        settings.bootLoader.complainAfterBlocks = parseCount(parser, QStringLiteral("complain-after"));
        if (!settings.bootLoader.complainAfterBlocks) return 1;
    }
    if (parser.isSet(QStringLiteral("lose-bytes"))) {
        // "100:5" loses client bytes 100 to 104; a missing COUNT makes parts.value(1) an empty
        // text, which fails to parse.
        const QStringList parts = parser.value(QStringLiteral("lose-bytes")).split(QLatin1Char(':'));
        bool fromOk = false, countOk = false;
        const qint64 from = parts.value(0).toLongLong(&fromOk);
        const qint64 count = parts.value(1).toLongLong(&countOk);
        if (parts.size() != 2 || !fromOk || !countOk || from < 0 || count < 0) {
            printError(QStringLiteral("--lose-bytes needs FROM:COUNT, got \"%1\"")
                           .arg(parser.value(QStringLiteral("lose-bytes"))));
            return 1;
        }
        settings.loseFrom = from;
        settings.loseCount = count;
    }
    LineOptions line;
    // Pacing and the tracking of line speed in serve() happen only with a positive --baud.
    line.paced = baud > 0;
    line.checkClientSpeed = parser.isSet(QStringLiteral("check-line-speed"));
    if (parser.isSet(QStringLiteral("hang-up-after"))) {
        line.hangUpAfterBlocks = parseCount(parser, QStringLiteral("hang-up-after"));
        if (!line.hangUpAfterBlocks) return 1;
    }
    if (parser.isSet(QStringLiteral("hang-up-after-lines"))) {
        line.hangUpAfterLines = parseCount(parser, QStringLiteral("hang-up-after-lines"));
        if (!line.hangUpAfterLines) return 1;
        // Nothing beyond the Kth line may be queued before the line goes down.
        if (!settings.stopAfterLines || *settings.stopAfterLines > *line.hangUpAfterLines)
            settings.stopAfterLines = line.hangUpAfterLines;
    }

    // The instrument takes its own copy of settings, so nothing changed in settings afterwards
    // reaches it.
    VirtualInstrument instrument(settings);
    // Baud 0 makes the reply queue unpaced.
    TransmitQueue queue(baud);
    TransmitQueue received;  // unpaced, see serve()

    QFile commandLog;
    if (parser.isSet(QStringLiteral("command-log"))) {
        commandLog.setFileName(parser.value(QStringLiteral("command-log")));
        // The log is unbuffered, appended to and flushed after each command, so it is current even
        // when the process is killed without clean-up.
        if (!commandLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            printError(QStringLiteral("cannot open command log %1: %2")
                           .arg(commandLog.fileName(), commandLog.errorString()));
            return 1;
        }
    }
    QStringList commands;
    // A host that reads its firmware file again after erasing would find this other file in its place.
    QStringList swap;
    if (parser.isSet(QStringLiteral("swap-file-after-erase"))) {
        swap = parser.value(QStringLiteral("swap-file-after-erase")).split(QLatin1Char(':'));
        if (swap.size() != 2 || swap[0].isEmpty() || swap[1].isEmpty()) {
            printError(QStringLiteral("--swap-file-after-erase needs NEW:FILE"));
            return 1;
        }
    }
    // Runs for every command and boot monitor probe: it records the text for the state file, logs
    // it as one line and may swap the firmware file.
    instrument.setCommandObserver([&commandLog, &commands, &swap](const QByteArray& command) {
        commands << QString::fromLatin1(command);
        if (commandLog.isOpen()) {
            commandLog.write(command + '\n');
            commandLog.flush();
        }
        // Either of these two command texts counts as erasing the flash.
        const bool erase = command == "EA" || command == "LP3X443333536760788299V8";
        if (erase && !swap.isEmpty()) {
            if (swap[0] == QLatin1String("-")) {
                QFile::remove(swap[1]);
            } else {
                // The old file is removed first because QFile::rename() does not overwrite an
                // existing target.
                QFile::remove(swap[1]);
                if (!QFile::rename(swap[0], swap[1]))
                    printError(QStringLiteral("cannot swap %1 in").arg(swap[0]));
            }
            // Emptied so that the swap happens only once; later erases find nothing to do.
            swap.clear();
        }
    });

    // Installed before the pty opens and the port line is printed, so a signal sent as soon as the
    // starter sees the port already ends the run through the pipe.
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
    // The link is made after the pty so that it can name the slave device; LinkGuard removes it on
    // every return from main after this point.
    if (parser.isSet(QStringLiteral("link")) &&
        !link.create(parser.value(QStringLiteral("link")), pty.slavePath()))
        return 1;

    // Whoever started us waits for this line to learn where to connect, so it goes out before anything else.
    std::printf("port: %s\n", qPrintable(pty.slavePath()));
    // stdout to the starter is often a pipe and then fully buffered, so the port line is flushed
    // at once.
    std::fflush(stdout);

    // serve() returns 0 after a signal or a hang-up and 1 after an I/O error.
    const int status = serve(pty, instrument, queue, received, line);
    // The line goes down first, as a cable pulled out would; the files are written afterwards.
    pty.close();
    // The state file is written even when serving failed; a failure to write it turns the exit
    // status into 1.
    if (parser.isSet(QStringLiteral("state")) &&
        !writeState(parser.value(QStringLiteral("state")), instrument, commands))
        return 1;
    if (parser.isSet(QStringLiteral("flash-dump")) &&
        !writeFlash(parser.value(QStringLiteral("flash-dump")), instrument.bootLoader()))
        return 1;
    return status;
}
