/*
 * Turns the driver's traffic and the connection-close separators into monitor lines. Each line
 * gets its time from the injected clock, is emitted as LineAdded, and is then appended to
 * monitor.log. The log's folder is chosen once, in the constructor.
 */
#include "CTracer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kLogName = QStringLiteral("monitor.log");
}

CTracer::CTracer(const QString& programFolder, const QString& dataFolder, Now now, QObject* parent)
    : QObject(parent),
      mLogFile(QDir(LogFolder(programFolder, dataFolder)).filePath(kLogName)),
      mNow(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })) {}

QString CTracer::LogFolder(const QString& programFolder, const QString& dataFolder) {
    const QFileInfo folder(programFolder);
    const QFileInfo file(QDir(programFolder).filePath(kLogName));
    // A missing file counts as writable because it can still be created.
    const bool fileOk = file.exists() ? file.isWritable() : true;
    if (folder.isDir() && folder.isWritable() && fileOk) return programFolder;
    // For example, a read-only program folder, or a read-only monitor.log inside it, sends the log
    // to the data folder.
    return dataFolder;
}

QString CTracer::ProgramFolder() {
    // Before an application object exists, the working directory stands in for the program folder.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString CTracer::DataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString CTracer::CommandLine(const QTime& time, const QString& Data) {
    // A line reads like "14:03:27   CMD:  X", with the time in 24-hour form.
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("   CMD:  ") + Data;
}

QString CTracer::ResponseLine(const QTime& time, const QString& Data) {
    return time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("   RSP:  ") + Data;
}

QString CTracer::SeparatorLine() { return QString(100, QLatin1Char('-')); }

void CTracer::TraceSend(const QString& Data) { addEntry(CommandLine(mNow().time(), Data)); }

void CTracer::TraceReceive(const QString& Data) { addEntry(ResponseLine(mNow().time(), Data)); }

void CTracer::AddLine() { addEntry(SeparatorLine()); }

void CTracer::addEntry(const QString& line) {
    // The signal comes first, so the window shows the line even when writing to the file fails.
    emit LineAdded(line);
    writeLogLine(line);
}

void CTracer::writeLogLine(const QString& line) {
    // Opened and closed per line, so the file is complete at every moment; a line that cannot be
    // written is missing from the file only, the window still shows it.
    QDir().mkpath(QFileInfo(mLogFile).absolutePath());
    QFile file(mLogFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    // Lines end in CRLF and are written as UTF-8.
    file.write((line + QStringLiteral("\r\n")).toUtf8());
    file.close();
}
