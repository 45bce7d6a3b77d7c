/*
 * Tests the driver's tracing: the TraceSend and TraceReceive signals, and the trace file that
 * setTrace switches on and setTraceFileName names. Traced opens a DriverRig and gathers every
 * traced command and reply into two lists. A test drives traffic through the rig's scripted port
 * or the RaiseTrace calls, then compares those lists and the file read back by fileLines. Each
 * file line is expected to hold a stamp from the driver's clock, two blanks and a "CMD: " or "RSP:
 * " body, and to end in CR LF. Write failures raise no event; TakeTraceFailure collects them, and
 * it hands each report out only once.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "DriverRig.h"
#include "SmallDisk.h"
#include "TraceFile.h"

class TestTrace : public QObject {
    Q_OBJECT

    struct Traced {
        DriverRig rig;
        // sent and received hold the traced commands and replies in the order the signals arrived.
        QStringList sent, received;
        // The lambdas capture this, so a Traced must stay where it was built. Connecting before
        // open() means nothing traced from then on is missed.
        Traced() {
            QObject::connect(&rig.driver, &CDriver::TraceSend, [this](const QString& d) { sent << d; });
            QObject::connect(&rig.driver, &CDriver::TraceReceive,
                             [this](const QString& d) { received << d; });
            rig.open();
        }
    };

    // Reads a trace file back as lines without their CR LF. A missing or unreadable file gives an
    // empty list, which the tests take to mean nothing was written. If the text does not end in CR
    // LF, the result is one marker line, so a torn last line fails every comparison. Example:
    // "a\r\nb\r\n" is chopped to "a\r\nb" and split into {"a", "b"}; without the chop, the split
    // would add an empty last element.
    static QStringList fileLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QString text = QString::fromLocal8Bit(file.readAll());
        if (!text.isEmpty()) {
            if (!text.endsWith("\r\n")) return {"<no CR LF at end>"};
            text.chop(2);
        }
        return text.isEmpty() ? QStringList{} : text.split("\r\n");
    }

private slots:
    // Tracing alone raises the signals. The file gets lines only when tracing is on and a file
    // name is set; a file name with tracing off writes nothing.
    void switches_data() {
        QTest::addColumn<bool>("trace");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("events");
        QTest::addColumn<bool>("lines");
        QTest::newRow("off, file set") << false << true << false << false;
        QTest::newRow("on, no file") << true << false << true << false;
        QTest::newRow("on, file") << true << true << true << true;
    }
    void switches() {
        QFETCH(bool, trace);
        QFETCH(bool, withFile);
        QFETCH(bool, events);
        QFETCH(bool, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("trace.log");
        Traced t;
        t.rig.driver.setTrace(trace);
        if (withFile) t.rig.driver.setTraceFileName(path);
        // The reply carries byte 0xDF, which must arrive as ß in both the signal and the file,
        // because the wire is read as Latin-1.
        t.rig.port->answer("GS", {{"GS \"12\xDF\""}});
        t.rig.driver.GetSerialNumber();
        t.rig.driver.GetCompanyName();  // no answer: a time-out is traced by nobody
        QCOMPARE(t.sent, events ? QStringList({"GS", "GC"}) : QStringList());
        QCOMPARE(t.received, events ? QStringList{QString::fromUtf8("GS \"12ß\"")} : QStringList());
        // The path is read even in the row without a file name; no file exists then, so it reads
        // as empty.
        const QStringList written = fileLines(path);
        if (!lines) {
            QVERIFY(written.isEmpty());
            return;
        }
        // Two commands and one reply: GS, its answer, and GC, which went out but was never
        // answered.
        QCOMPARE(written.size(), 3);
        // Captures the body after a stamp of the form dd.mm.yyyy hh:mm:ss and its two blanks.
        const QRegularExpression stamp("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d  (.*)$");
        QStringList bodies;
        for (const QString& line : written) {
            const auto m = stamp.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            bodies << m.captured(1);
        }
        QCOMPARE(bodies, (QStringList{"CMD: GS", QString::fromUtf8("RSP: GS \"12ß\""), "CMD: GC"}));
    }

    void appendsAndForeignTraffic() {
        QTemporaryDir dir;
        const QString path = dir.filePath("trace.log");
        // A line written before the driver touches the file must survive, so the driver has to
        // append rather than truncate. This line has no stamp and is compared whole.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier line\r\n");
        existing.close();
        Traced t;
        t.rig.driver.setTrace(true);
        t.rig.driver.setTraceFileName(path);
        // These calls trace traffic that passed outside any transaction; they reach the signals
        // and the file just as transaction traffic does.
        t.rig.driver.RaiseTraceSend("S9030000FC");
        t.rig.driver.RaiseTraceReceive("## ready");
        // An empty line is dropped: it neither reaches the signal nor adds a file line, so the
        // counts stay at one and three.
        t.rig.driver.RaiseTraceSend("");
        QCOMPARE(t.sent, QStringList{"S9030000FC"});
        QCOMPARE(t.received, QStringList{"## ready"});
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("earlier line"));
        QVERIFY(lines[1].endsWith("  CMD: S9030000FC"));
        QVERIFY(lines[2].endsWith("  RSP: ## ready"));
    }

    // The stamps are the driver's clock's time, so a trace of a run on virtual time reads that time.
    void stampsFollowTheDriversClock() {
        QTemporaryDir dir;
        const QString path = dir.filePath("trace.log");
        Traced t;
        t.rig.driver.setTrace(true);
        t.rig.driver.setTraceFileName(path);
        // One second before midnight, so advancing the virtual clock by 1000 ms must roll the
        // second stamp over into the next day.
        t.rig.clock->setNow(QDateTime(QDate(2009, 3, 2), QTime(23, 59, 59)));
        t.rig.driver.RaiseTraceSend("GS");
        t.rig.clock->advance(1000);
        t.rig.driver.RaiseTraceReceive("GS 7");
        QCOMPARE(fileLines(path),
                 (QStringList{"02.03.2009 23:59:59  CMD: GS", "03.03.2009 00:00:00  RSP: GS 7"}));
    }

    void unwritableFileDoesNotDisturb() {
        QTemporaryDir dir;
        Traced t;
        t.rig.driver.setTrace(true);
        // The folders in this path do not exist, so the trace file cannot be opened. The exchange
        // must still return the serial number and raise the trace signal, and no "Error" event may
        // appear.
        t.rig.driver.setTraceFileName(dir.filePath("missing/folder/trace.log"));
        t.rig.port->answer("GS", {{"GS 7"}});
        QCOMPARE(t.rig.driver.GetSerialNumber(), QString("7"));
        QCOMPARE(t.sent, QStringList{"GS"});
        QVERIFY(!t.rig.events.join(' ').contains("Error"));
        // Drains the failure report this test caused, so it cannot surface in a later test's
        // TakeTraceFailure.
        TakeTraceFailure();
    }

    // A full disk leaves whole lines only, and the program learns that the trace is incomplete.
    void fullDiskKeepsWholeLines() {
        SmallDisk disk;
        if (!disk.isMounted()) QSKIP("needs the right to mount a small file system");
        const QString path = disk.filePath("trace.log");
        // AppendTraceLine stamps its line too, which is why the first file line is checked only at
        // its end.
        QVERIFY(AppendTraceLine(path, "earlier line"));
        QVERIFY(disk.fill());
        // Clears any earlier report, so the check below sees only the one caused by the full disk.
        TakeTraceFailure();
        Traced t;
        t.rig.driver.setTrace(true);
        t.rig.driver.setTraceFileName(path);
        // A 6000-character reply needs far more room than the short "CMD: GS" line.
        t.rig.port->answer("GS", {{"GS " + QByteArray(6000, '7')}});
        QCOMPARE(t.rig.driver.GetSerialNumber().size(), 6000);  // the transaction goes on
        // The short command still fits beside the first line; the long reply does not, and none of it stays.
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("  earlier line"));
        QVERIFY(lines[1].endsWith("  CMD: GS"));
        const QString failure = TakeTraceFailure();
        QVERIFY2(failure.contains(path + " is incomplete: No space left on device"), qPrintable(failure));
        // The failure is reported once, not once per failed line.
        QCOMPARE(TakeTraceFailure(), QString());
    }
};

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
