// The soak: 1,000 open/identify/close cycles and 100 exports against virtual instruments, in one process.
// It prints the resident memory as it goes and whether it stayed flat; built with LeakSanitizer it also asks
// for a leak check after each phase. Exit status 1 when memory grew or a leak was found.
//   lumora_soak [CYCLES] [EXPORTS]      run by scripts/soak, which builds it both ways

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "CDriver.h"
#include "ExportRun.h"
#include "ExportSource.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_LSAN 1
#endif
#endif
#ifdef LUMORA_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Memory may settle in the first rounds (caches, the allocator's pools); after that it must stay flat.
constexpr double kWarmUpShare = 0.2;
constexpr qint64 kAllowedGrowthKiB = 1024;

qint64 residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : -1;
}

class Instrument {
public:
    explicit Instrument(const QStringList& arguments) {
        mProcess.start(QStringLiteral(DEVSIM_PATH), arguments);
        if (!mProcess.waitForStarted(10000)) return;
        while (!mProcess.canReadLine() && mProcess.waitForReadyRead(10000)) {
        }
        const QByteArray line = mProcess.readLine().trimmed();
        if (line.startsWith("port: ")) mPort = QString::fromLocal8Bit(line.mid(6));
    }
    ~Instrument() {
        mProcess.terminate();
        if (!mProcess.waitForFinished(10000)) mProcess.kill();
        mProcess.waitForFinished();
    }
    QString port() const { return mPort; }

private:
    QProcess mProcess;
    QString mPort;
};

void configure(CDriver& driver, const QString& port) {
    driver.setComPort(port);
    driver.setComInitializeTimeoOut(1000);
    driver.setComReadTimeOut(2000);
}

// One phase's memory: sampled every tenth of its rounds, flat once warmed up.
class MemoryTrace {
public:
    MemoryTrace(const char* phase, int rounds) : mPhase(phase), mRounds(rounds) {}
    void sample(int round) {
        if (mRounds < 10 || round % (mRounds / 10) != 0) return;
        const qint64 kib = residentKiB();
        std::printf("%s %5d: %8lld KiB\n", mPhase, round, static_cast<long long>(kib));
        std::fflush(stdout);
        if (round >= mRounds * kWarmUpShare && mSettled < 0) mSettled = kib;
        mLast = kib;
    }
    bool flat() const {
#ifdef LUMORA_LSAN
        // The sanitizer keeps freed memory in quarantine, so growth says nothing here; the normal build
        // judges.
        std::printf("%s: resident %lld KiB at the end (not judged under the sanitizer)\n", mPhase,
                    static_cast<long long>(mLast));
        return true;
#endif
        const qint64 growth = mLast - mSettled;
        std::printf("%s: resident %lld KiB after warm-up, %lld KiB at the end: %s\n", mPhase,
                    static_cast<long long>(mSettled), static_cast<long long>(mLast),
                    growth <= kAllowedGrowthKiB ? "flat" : "GROWING");
        return growth <= kAllowedGrowthKiB;
    }

private:
    const char* mPhase;
    int mRounds;
    qint64 mSettled = -1;
    qint64 mLast = -1;
};

bool leakCheck(const char* phase) {
#ifdef LUMORA_LSAN
    const bool leaked = __lsan_do_recoverable_leak_check() != 0;
    std::printf("%s: LeakSanitizer %s\n", phase, leaked ? "found leaks (see above)" : "found no leak");
    return !leaked;
#else
    Q_UNUSED(phase);
    return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int cycles = args.size() > 1 ? args[1].toInt() : 1000;
    const int exports = args.size() > 2 ? args[2].toInt() : 100;
    bool ok = true;

    {
        Instrument instrument({"--model", "2600"});
        if (instrument.port().isEmpty()) return 2;
        MemoryTrace memory("open/identify/close", cycles);
        int failures = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            CDriver driver;
            configure(driver, instrument.port());
            if (driver.OpenPort() != OPS_OK || driver.GetSerialNumber().isEmpty()) ++failures;
            driver.ClosePort();
            memory.sample(cycle);
        }
        std::printf("open/identify/close: %d cycles, %d failed\n", cycles, failures);
        ok = memory.flat() && failures == 0 && ok;
        ok = leakCheck("open/identify/close") && ok;
    }

    {
        // Both generations, workbook and text with waypoints in turn.
        Instrument older({"--model", "2100", "--generate", "30"});
        Instrument newer({"--model", "2630", "--generate", "60"});
        if (older.port().isEmpty() || newer.port().isEmpty()) return 2;
        QTemporaryDir dir;
        MemoryTrace memory("export", exports);
        int failures = 0;
        for (int round = 1; round <= exports; ++round) {
            const bool second = round % 2 == 0;
            CDriver driver;
            configure(driver, second ? newer.port() : older.port());
            if (driver.OpenPort() != OPS_OK) {
                ++failures;
                continue;
            }
            ExportOptions options;
            options.format = round % 4 < 2 ? ExportFormat::Workbook : ExportFormat::Text;
            options.fileName =
                dir.filePath(options.format == ExportFormat::Text ? QStringLiteral("soak.txt")
                                                                  : QStringLiteral("soak.xlsx"));
            options.waypoints = second ? WaypointFormat::Pcx5 : WaypointFormat::CommaDelimited;
            DriverExportSource source(driver);
            ExportRun run(source, options);
            const ExportResult result = run.run();
            if (result.failure != ExportFailure::None || result.exported == 0) ++failures;
            driver.ClosePort();
            memory.sample(round);
        }
        std::printf("export: %d exports, %d failed\n", exports, failures);
        ok = memory.flat() && failures == 0 && ok;
        ok = leakCheck("export") && ok;
    }
    return ok ? 0 : 1;
}
