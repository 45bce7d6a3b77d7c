// CPU time of the update client for a chunked download of one line per chunk (the form a script on the
// update server gives a firmware file), at several sizes: it must grow in proportion to the size. The
// server is a child process of its own, so that only the client's work is counted.
//   bench_updatedownload [MEGABYTES...]      (default 1 2.5 5)

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "Firmware.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The reply: S-record-like lines of 44 characters and CR LF, each line a chunk of its own.
QByteArray chunkedReply(qint64 bytes) {
    QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    reply.reserve(bytes * 3 / 2);
    const QByteArray size = QByteArray::number(46, 16) + "\r\n";
    for (qint64 sent = 0, n = 0; sent < bytes; sent += 46, ++n) {
        const QByteArray line = "S214" +
                                QByteArray::number(0x10000 + n * 16, 16).toUpper().rightJustified(6, '0') +
                                QByteArray(32, "0123456789ABCDEF"[n % 16]) + "FF\r\n";
        reply += size + line + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

int serve(qint64 bytes) {
    const QByteArray reply = chunkedReply(bytes);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) return 1;
    std::printf("%u\n", server.serverPort());
    std::fflush(stdout);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* client = server.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, &reply] {
            if (!client->readAll().contains("\r\n\r\n")) return;
            client->write(reply);
            client->disconnectFromHost();
        });
    });
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("--serve")) return serve(args.value(1).toLongLong());
    if (args.isEmpty()) args = {QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("5")};

    std::printf("%-8s %10s %12s %12s\n", "MB", "CPU s", "CPU s / MB", "wall s");
    for (const QString& megabytes : args) {
        const qint64 bytes = qint64(megabytes.toDouble() * 1024 * 1024);
        QList<double> cpu;
        QList<double> wall;
        for (int run = 0; run < 3; ++run) {
            QProcess server;
            server.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--serve"), QString::number(bytes)});
            if (!server.waitForReadyRead(20000)) return 1;
            const QString port = QString::fromLatin1(server.readLine().trimmed());
            QTemporaryDir dir;
            Firmware firmware;
            QObject::connect(&firmware, &Firmware::Error, [](qint32 number, const QString& text) {
                std::fprintf(stderr, "error %d: %s\n", number, qPrintable(text));
            });
            QElapsedTimer timer;
            timer.start();
            const double before = cpuSeconds();
            const bool ok = firmware.Download(QStringLiteral("http://127.0.0.1:%1/f.s19").arg(port),
                                              dir.filePath(QStringLiteral("f.s19")), nullptr, 0, 60);
            cpu << cpuSeconds() - before;
            wall << timer.elapsed() / 1000.0;
            server.kill();
            server.waitForFinished();
            if (!ok) return 1;
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(wall.begin(), wall.end());
        std::printf("%-8s %10.3f %12.3f %12.3f\n", qPrintable(megabytes), cpu[1],
                    cpu[1] / megabytes.toDouble(), wall[1]);
    }
    return 0;
}
