// A generation-2 firmware download from the virtual instrument on a line paced at 38400 baud once the boot
// loader runs at high speed, compared with the protocol's own minimum: every byte at the speed in force
// plus the pauses the dialogue prescribes (each awaited transaction at least 400 ms, 200 ms after entering
// the monitor, 100 ms after the speed switch, 50 + 1000 + 1000 ms around each write pass).
//
// The instrument paces what it sends; what the PC sends is paced here, as a serial port does it: writes go
// into a transmit buffer of 4 KiB that empties at the line speed, and wait while it is full.
//   bench_flashdownload DEVSIM [KIB] [BAUD]   (BAUD 19200 keeps the boot loader at the normal speed)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <thread>

#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "FirmwareFixture.h"
#include "ForwardingSerialPort.h"

namespace {

// The real port behind a serial port's transmit buffer, with the line time of every byte counted at the speed
// set when it crossed.
class LineTimePort final : public ForwardingSerialPort {
public:
    using ForwardingSerialPort::ForwardingSerialPort;
    void write(const QByteArray& bytes) override {
        count(bytes.size());
        for (;;) {
            const qint64 now = mSince.nsecsElapsed();
            mBuffered = std::max(0.0, mBuffered - (now - mLastNs) / 1e9 * baud() / 10.0);
            mLastNs = now;
            if (mBuffered + bytes.size() <= kTransmitBuffer) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        mBuffered += bytes.size();
        mPort.write(bytes);
    }
    QByteArray readLine() override {
        const QByteArray line = mPort.readLine();
        count(line.size() + 2);
        return line;
    }
    QByteArray readAll() override {
        const QByteArray bytes = mPort.readAll();
        count(bytes.size());
        return bytes;
    }
    bool counting = false;
    double lineSeconds = 0;
    qint64 bytes = 0;

private:
    static constexpr double kTransmitBuffer = 4096;

    double baud() const { return mPort.settings().section(QLatin1Char(','), 0, 0).toDouble(); }
    void count(qsizetype n) {
        if (!counting) return;
        bytes += n;
        lineSeconds += n * 10.0 / baud();
    }
    QElapsedTimer mSince = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    qint64 mLastNs = 0;
    double mBuffered = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_flashdownload DEVSIM [KIB] [38400|19200]\n");
        return 2;
    }
    const qint64 kib = args.value(2, QStringLiteral("256")).toLongLong();
    const bool normalSpeed = args.value(3) == QLatin1String("19200");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("firmware.a20"));
    if (!FirmwareFixture::write(file, FirmwareFixture::sRecords(
                                          FirmwareFixture::image("HRV-2600 2.09", 0x4000 + kib * 1024 - 1))))
        return 1;

    QProcess devsim;
    devsim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    devsim.start(args[1], {QStringLiteral("--model"), QStringLiteral("2600"), QStringLiteral("--baud"),
                           QStringLiteral("19200"), QStringLiteral("--check-line-speed")});
    if (!devsim.waitForStarted() || !devsim.waitForReadyRead(10000)) return 1;
    const QString portName = QString::fromLocal8Bit(devsim.readLine().trimmed()).mid(6);

    auto clock = std::make_shared<SystemClock>();
    auto port = std::make_shared<LineTimePort>(clock);
    CDriver driver(port, clock);
    driver.setComPort(portName);
    driver.setComInitializeTimeoOut(300);
    if (driver.OpenPort() != OPS_OK) {
        std::fprintf(stderr, "cannot open the virtual instrument\n");
        return 1;
    }
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    loader->setDisableHighSpeedDownload(normalSpeed);
    int awaited = 0, monitorEntries = 0, speedSwitches = 0, passes = 0;
    loader->setTrace(true);
    QObject::connect(loader.get(), &CFlashBootLoader::TraceSend, [&](const QString& sent) {
        if (sent == QLatin1String("Q") || sent.startsWith(QLatin1String("Hex: ")))
            return;  // blocks: no answer awaited
        ++awaited;
        if (sent == QLatin1String("XMon\r")) ++monitorEntries;
        if (sent == QLatin1String("Y")) ++speedSwitches;
        if (sent.startsWith(QLatin1Char('A'))) ++passes;
    });

    QObject::connect(loader.get(), &CFlashBootLoader::Error,
                     [](qint32 n, const QString& d, const QString& f) {
                         std::fprintf(stderr, "error in %s: %s (%d)\n", qPrintable(f), qPrintable(d), n);
                     });
    port->counting = true;
    QElapsedTimer timer;
    timer.start();
    const bool ok = loader->Download(file);
    const double seconds = timer.elapsed() / 1000.0;
    port->counting = false;

    const double pauses = awaited * 0.4 + monitorEntries * 0.2 + speedSwitches * 0.1 + passes * 2.05;
    const double minimum = port->lineSeconds + pauses;
    std::printf("download of %lld KiB at %s %s in %.2f s\n", static_cast<long long>(kib),
                normalSpeed ? "19200" : "38400", ok ? "succeeded" : "FAILED", seconds);
    std::printf(
        "bytes on the line %lld: %.2f s at the speeds in force; %d awaited transactions, %d write passes: "
        "%.2f s of prescribed pauses\n",
        static_cast<long long>(port->bytes), port->lineSeconds, awaited, passes, pauses);
    std::printf(
        "protocol minimum %.2f s, ratio %.3f (the last 4 KiB in the transmit buffer may still be on the line "
        "during the pause after the stream)\n",
        minimum, seconds / minimum);
    driver.ClosePort();
    devsim.terminate();
    devsim.waitForFinished();
    return ok ? 0 : 1;
}
