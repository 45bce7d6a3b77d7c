#include "TraceFile.h"

#include <QDateTime>
#include <QFile>

void AppendTraceLine(const QString& fileName, const QString& line) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    file.write((stamp + QLatin1String("  ") + line + QLatin1String("\r\n")).toLocal8Bit());
}
