#pragma once

// A lumora-devsim process for tests that run the real serial path against the virtual instrument.

#include <QProcess>
#include <QString>
#include <QStringList>

// Only a guard against a hanging child; the programs normally finish far sooner.
constexpr int kProcessGuardMs = 60000;

// One run of a program a test starts: its exit status (-1 when it crashed or hung) and what it wrote.
struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

inline ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(program, arguments);
    ProgramRun r;
    if (!p.waitForFinished(kProcessGuardMs)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One lumora-devsim process. It is stopped when the object goes, so a failed check never leaves it running.
class Devsim {
public:
    Devsim() = default;
    Devsim(const Devsim&) = delete;
    Devsim& operator=(const Devsim&) = delete;
    ~Devsim() { stop(); }

    bool start(const QStringList& arguments) {
        process_.setProgram(QStringLiteral(DEVSIM_PATH));
        process_.setArguments(arguments);
        process_.start();
        if (!process_.waitForStarted(kProcessGuardMs)) return fail(process_.errorString());
        // The simulator serves nothing before it has named its device, so this line is the go-ahead.
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kProcessGuardMs))
                return fail(QStringLiteral("no port line; stderr: ") +
                            QString::fromLocal8Bit(process_.readAllStandardError()));
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("port: "))
            return fail(QStringLiteral("unexpected first line: ") + QString::fromLocal8Bit(line));
        port_ = QString::fromLocal8Bit(line.mid(6));
        return true;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(kProcessGuardMs)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString port() const { return port_; }
    QString errorString() const { return error_; }

private:
    bool fail(const QString& why) {
        error_ = why;
        stop();
        return false;
    }

    QProcess process_;
    QString port_;
    QString error_;
};
