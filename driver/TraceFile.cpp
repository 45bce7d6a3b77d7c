#include "TraceFile.h"

#include <QDateTime>
#include <QFile>
#include <utility>

#include "Clock.h"

namespace {

// The system runs on one thread; the first failure is the one worth naming.
QString& firstFailure() {
    static QString text;
    return text;
}

}  // namespace

bool AppendTraceLine(const QString& fileName, const QString& line, const QDateTime& when) {
    QFile file(fileName);
    bool written = false;
    QString error;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        const qint64 before = file.size();
        const QString stamp = when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        const QByteArray bytes = (stamp + QLatin1String("  ") + line + QLatin1String("\r\n")).toLocal8Bit();
        // A short write is tried on, so that the failure that stops it gets a reason.
        qint64 done = 0;
        for (qint64 n = 0; done < bytes.size(); done += n)
            if ((n = file.write(bytes.constData() + done, bytes.size() - done)) <= 0) break;
        written = done == bytes.size() && file.flush();
        error = file.errorString();
        // Half a line (a full disk) would read as another line: take it back.
        if (!written) file.resize(before);
    } else {
        error = file.errorString();
    }
    if (!written && firstFailure().isEmpty())
        firstFailure() = QStringLiteral("the trace file %1 is incomplete: %2").arg(fileName, error);
    return written;
}

bool AppendTraceLine(const QString& fileName, const QString& line) {
    return AppendTraceLine(fileName, line, SystemClock().now());
}

QString TakeTraceFailure() { return std::exchange(firstFailure(), QString()); }
