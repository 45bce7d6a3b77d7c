// The monitor's lines in the file, and where the file goes.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CTracer.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

}  // namespace

class TestTracer : public QObject {
    Q_OBJECT

private slots:
    // Each row names the tracer call to make, the text passed to it, and the one line expected
    // both in the signal and in the file: the time as hh:mm:ss, three spaces, CMD: or RSP:, two
    // spaces and the text untrimmed. A separator row takes no text and gives 100 hyphens.
    void lines_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("line");
        QTest::newRow("command") << "send"
                                 << "XY"
                                 << "09:05:03   CMD:  XY";
        QTest::newRow("response") << "receive"
                                  << "OK"
                                  << "09:05:03   RSP:  OK";
        QTest::newRow("text unchanged") << "receive"
                                        << "  a\tb  "
                                        << "09:05:03   RSP:    a\tb  ";
        QTest::newRow("empty") << "send"
                               << ""
                               << "09:05:03   CMD:  ";
        QTest::newRow("separator") << "separator"
                                   << "" << QString(100, QLatin1Char('-'));
    }
    void lines() {
        QFETCH(QString, kind);
        QFETCH(QString, data);
        QFETCH(QString, line);
        // The temporary folder is writable, so it serves as the program folder and the log is
        // expected there as monitor.log.
        QTemporaryDir program;
        // The clock argument fixes every stamp at 09:05:03.
        CTracer tracer(program.path(), program.path() + QStringLiteral("/data"),
                       [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5, 3)); });
        // Exactly one LineAdded is required per call, carrying the line without the CR LF that the
        // file gets.
        QSignalSpy shown(&tracer, &CTracer::LineAdded);
        if (kind == QLatin1String("send")) tracer.TraceSend(data);
        if (kind == QLatin1String("receive")) tracer.TraceReceive(data);
        if (kind == QLatin1String("separator")) tracer.AddLine();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].toString(), line);
        // The file must hold just that line in UTF-8 with CR LF, so a new tracer writes nothing
        // before its first line.
        QCOMPARE(readAll(QDir(program.path()).filePath(QStringLiteral("monitor.log"))),
                 (line + QStringLiteral("\r\n")).toUtf8());
    }

    // Two connections opened and closed: the traffic of each followed by a separator; a second run
    // appends to what the first wrote; 24-hour hours.
    void fileAcrossRuns() {
        QTemporaryDir program;
        QTime now(23, 59, 58);
        // The clock captures now by reference, so changing now between the runs changes the second
        // run's stamps.
        auto clock = [&now] { return QDateTime(QDate(2026, 3, 1), now); };
        {
            CTracer tracer(program.path(), {}, clock);
            tracer.TraceSend(QStringLiteral("SN"));
            tracer.TraceReceive(QStringLiteral("12345"));
            tracer.AddLine();
        }
        // Going from 23:59:58 to 00:00:01 checks that hours run from 00 to 23 with two digits.
        now = QTime(0, 0, 1);
        CTracer tracer(program.path(), {}, clock);
        tracer.TraceSend(QStringLiteral("SV"));
        tracer.AddLine();
        const QString separator(100, QLatin1Char('-'));
        const QString expected = QStringLiteral("23:59:58   CMD:  SN\r\n23:59:58   RSP:  12345\r\n") +
                                 separator + QStringLiteral("\r\n00:00:01   CMD:  SV\r\n") + separator +
                                 QStringLiteral("\r\n");
        // Both runs' lines in one file show that the second run appended rather than replaced.
        QCOMPARE(QString::fromUtf8(readAll(tracer.LogFile())), expected);
    }

    // The program's folder when it can be written; otherwise the application data folder, where the
    // lines are not lost.
    void logFolder() {
        QTemporaryDir root;
        const QString program = root.path() + QStringLiteral("/program");
        const QString data = root.path() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(program));
        QCOMPARE(CTracer::LogFolder(program, data), program);
        // A program folder that does not exist counts as unwritable, so the data folder is chosen.
        QCOMPARE(CTracer::LogFolder(root.path() + QStringLiteral("/gone"), data), data);

        // Only read and execute for the owner; a user whom permissions do not bind still sees the
        // folder as writable, so write access is restored and the test skips.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(program).isWritable()) {
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("permissions do not bind this user (root)");
        }
        QCOMPARE(CTracer::LogFolder(program, data), data);
        // The test never creates the data folder, so the expected file there requires the tracer
        // to create it.
        CTracer tracer(program, data, [] { return QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)); });
        tracer.TraceSend(QStringLiteral("XY"));
        // Write access comes back before the comparisons, so QTemporaryDir can still remove the
        // folder if a check fails and returns early.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readAll(QDir(data).filePath(QStringLiteral("monitor.log"))),
                 QByteArray("08:00:00   CMD:  XY\r\n"));
        QVERIFY(!QFile::exists(QDir(program).filePath(QStringLiteral("monitor.log"))));
    }

    // A log file that is itself read-only also sends the lines to the data folder.
    void readOnlyLogFile() {
        QTemporaryDir root;
        const QString data = root.path() + QStringLiteral("/data");
        QFile log(QDir(root.path()).filePath(QStringLiteral("monitor.log")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        QVERIFY(log.setPermissions(QFile::ReadOwner));
        if (QFileInfo(log).isWritable()) QSKIP("permissions do not bind this user (root)");
        // The folder stays writable; the read-only log file alone is enough to move the lines to
        // the data folder.
        QCOMPARE(CTracer::LogFolder(root.path(), data), data);
    }

    // A line the file cannot take is still shown, and nothing is reported.
    void unwritableFileLosesLineSilently() {
        // /dev/null is not a folder, so nothing can be created under either path.
        CTracer tracer(QStringLiteral("/dev/null/none"), QStringLiteral("/dev/null/none"));
        QSignalSpy shown(&tracer, &CTracer::LineAdded);
        tracer.TraceSend(QStringLiteral("XY"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(!QFile::exists(tracer.LogFile()));
    }
};

QTEST_GUILESS_MAIN(TestTracer)
#include "tst_tracer.moc"
