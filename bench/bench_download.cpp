// End-to-end download of a generated database image from the virtual instrument, paced like a serial
// line, compared with the line-rate minimum (characters × 10 / baud).
//   bench_download DEVSIM [MEASUREMENTS] [BAUD]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

#include "CDriver.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_download DEVSIM [MEASUREMENTS] [BAUD]\n");
        return 2;
    }
    // Defaults are 5000 generated measurements at 115200 baud; the same baud paces the simulator
    // and the driver.
    const QString measurements = args.value(2, QStringLiteral("5000"));
    const int baud = args.value(3, QStringLiteral("115200")).toInt();

    QProcess devsim;
    devsim.start(args[1], {QStringLiteral("--model"), QStringLiteral("2600"), QStringLiteral("--generate"),
                           measurements, QStringLiteral("--baud"), QString::number(baud)});
    // The simulator must start and print within 10 s, or the program exits with 1.
    if (!devsim.waitForStarted() || !devsim.waitForReadyRead(10000)) return 1;
    // The simulator's first output line names the port; mid(6) drops the six characters before the
    // port name.
    const QString port = QString::fromLocal8Bit(devsim.readLine().trimmed()).mid(6);

    CDriver driver;
    driver.setComPort(port);
    driver.setComBaud(baud);
    if (driver.OpenPort() != OPS_OK) {
        std::fprintf(stderr, "cannot open the virtual instrument\n");
        return 1;
    }
    // Count what crosses the line during the download; lines end in CR LF.
    qint64 characters = 0;
    // Only reply lines that follow a GD 1 command are counted, and any other command sent stops
    // the counting.
    bool downloading = false;
    driver.setTrace(true);
    QObject::connect(&driver, &CDriver::TraceSend,
                     [&](const QString& d) { downloading = d == QLatin1String("GD 1"); });
    QObject::connect(&driver, &CDriver::TraceReceive, [&](const QString& d) {
        // Two is added for the CR LF each reply line ends in.
        if (downloading) characters += d.size() + 2;
    });
    QElapsedTimer timer;
    timer.start();
    // Only this call is timed, and the traced download of the image happens within it.
    const int count = driver.GetDatabaseRecordCount();
    const double seconds = timer.elapsed() / 1000.0;
    // Ten bits go to each character at the baud rate: 115200 characters at 115200 baud need 10 s.
    const double lineRate = characters * 10.0 / baud;
    std::printf("records %d, characters %lld, baud %d\n", count, static_cast<long long>(characters), baud);
    std::printf("download %.2f s, line-rate minimum %.2f s, ratio %.3f\n", seconds, lineRate,
                seconds / lineRate);
    driver.ClosePort();
    devsim.terminate();
    devsim.waitForFinished();
    // The exit code is 1 when no records came back, even if the download ran.
    return count > 0 ? 0 : 1;
}
