/*
 * Runs a private PostgreSQL server for tests. start() finds the tools, makes a temporary folder,
 * runs initdb and then pg_ctl start in that folder, and only then marks the cluster running;
 * createDatabase() and url() need a successful start, and the destructor stops the server. Every
 * tool goes through runAsServer(), which wraps it in runuser as nobody when the process is root,
 * and then run(), which waits for it and stores any failure in mError through fail(). mDir owns
 * the folder, so the data, the log and the socket go away with the object.
 */
#pragma once

// A throw-away PostgreSQL cluster in a temporary folder, reached on a Unix socket in that folder, for the
// archive's tests and benchmarks. The server refuses to run as root, so a root caller starts it as `nobody`.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

class PostgresCluster {
public:
    PostgresCluster() = default;
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    // stop() runs before the members are destroyed, so pg_ctl still finds the data folder before
    // the QTemporaryDir removes it.
    ~PostgresCluster() { stop(); }

    // The folder of initdb and pg_ctl; empty when PostgreSQL is not installed.
    static QString binaries() {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Walks the version folders from last to first in name order and takes the first one that
        // holds initdb; a PATH search is the fallback.
        for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
            if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
        }
        const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
    }

    bool start() {
        mBin = binaries();
        if (mBin.isEmpty()) return fail(QStringLiteral("PostgreSQL (initdb, pg_ctl) is not installed"));
        // /tmp paths stay short: a socket's path has a limit of about 100 bytes.
        mDir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/lumora-pg-XXXXXX"));
        if (!mDir->isValid()) return fail(QStringLiteral("no temporary folder"));
        // As root the tools run as nobody, so the folder must belong to nobody first, or initdb
        // could not create the data folder and the server could not put its socket there.
        if (geteuid() == 0 && !run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), mDir->path()}))
            return false;
        // Trust authentication lets any local connection in as the superuser user() without a
        // password, which is why url() carries none; --no-sync skips flushing to disk.
        if (!runAsServer(QStringLiteral("initdb"),
                         {QStringLiteral("-D"), data(), QStringLiteral("-A"), QStringLiteral("trust"),
                          QStringLiteral("-U"), user(), QStringLiteral("--no-sync"), QStringLiteral("-E"),
                          QStringLiteral("UTF8")}))
            return false;
        // -w makes pg_ctl wait until the server accepts connections; -k puts the socket in the
        // folder, an empty listen_addresses turns TCP off, and -F turns fsync off.
        if (!runAsServer(
                QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data(), QStringLiteral("-l"), mDir->filePath(QStringLiteral("log")),
                 QStringLiteral("-w"), QStringLiteral("-o"),
                 QStringLiteral("-k %1 -c listen_addresses= -F -c max_connections=40").arg(mDir->path()),
                 QStringLiteral("start")}))
            return false;
        // Set only after a successful start, so stop() never calls pg_ctl for a cluster that did
        // not come up.
        mRunning = true;
        return true;
    }

    void stop() {
        if (!mRunning) return;
        runAsServer(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"),
                     QStringLiteral("-w"), QStringLiteral("stop")});
        mRunning = false;
    }

    // A new, empty database of the cluster.
    bool createDatabase(const QString& name) {
        return runAsServer(QStringLiteral("createdb"),
                           {QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), user(), name});
    }
    // The archive's connection text for a database of the cluster.
    QString url(const QString& database) const {
        return QStringLiteral("postgresql://%1@/%2?host=%3").arg(user(), database, socketFolder());
    }
    QString socketFolder() const { return mDir ? mDir->path() : QString(); }
    QString errorString() const { return mError; }

private:
    static QString user() { return QStringLiteral("lumora"); }
    QString data() const { return mDir->filePath(QStringLiteral("data")); }

    bool runAsServer(const QString& tool, const QStringList& arguments) {
        const QString program = mBin + QLatin1Char('/') + tool;
        if (geteuid() == 0)
            return run(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                              QStringLiteral("--"), program} +
                                                      arguments);
        return run(program, arguments);
    }

    bool run(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // A folder any user can enter, so a tool running as nobody does not start in a caller's
        // folder it may not be allowed into.
        p.setWorkingDirectory(QDir::tempPath());
        p.start(program, arguments);
        // Fails on a two-minute time-out, a crash or a nonzero exit code, and keeps the merged
        // output and QProcess's error text in mError.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()) +
                        p.errorString());
        return true;
    }

    bool fail(const QString& why) {
        mError = why;
        return false;
    }

    QString mBin;
    std::unique_ptr<QTemporaryDir> mDir;
    bool mRunning = false;
    QString mError;
};
