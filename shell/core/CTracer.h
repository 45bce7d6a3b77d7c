#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

// The communication monitor's lines: each command sent, each response and each separator becomes one
// line, shown by the monitor window (LineAdded) and appended to "monitor.log".
class CTracer : public QObject {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;

    // The log goes into `LogFolder(programFolder, dataFolder)`.
    explicit CTracer(const QString& programFolder, const QString& dataFolder, Now now = {},
                     QObject* parent = nullptr);

    // The program's folder when it can be written (the log file there included), else the user's
    // application data folder: an installed program's folder is read-only, and every line would be lost.
    static QString LogFolder(const QString& programFolder, const QString& dataFolder);
    // The shell's folders: the program's and the platform's application data folder.
    static QString ProgramFolder();
    static QString DataFolder();

    QString LogFile() const { return mLogFile; }

    static QString CommandLine(const QTime& time, const QString& Data);
    static QString ResponseLine(const QTime& time, const QString& Data);
    static QString SeparatorLine();

public slots:
    void TraceSend(const QString& Data);
    void TraceReceive(const QString& Data);
    // A separator, written each time the connection is closed.
    void AddLine();

signals:
    void LineAdded(const QString& line);

private:
    void addEntry(const QString& line);
    void writeLogLine(const QString& line);

    QString mLogFile;
    Now mNow;
};
