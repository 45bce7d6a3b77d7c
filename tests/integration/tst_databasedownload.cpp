// Reading the measurement database over the real serial path from the virtual instrument, both firmware
// generations, with its paced line, flow control and faults.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "CDriver.h"
#include "Devsim.h"
#include "FileContents.h"
#include "ForwardingSerialPort.h"

namespace {

// The real port, with the flow-control characters the driver writes counted on their way out.
class CountingPort final : public ForwardingSerialPort {
public:
    using ForwardingSerialPort::ForwardingSerialPort;
    // A write is counted only when it is exactly one byte: 0x13 as a pause and 0x11 as a resume. A
    // longer write that holds either byte goes uncounted. Every write is passed to the real port
    // unchanged.
    void write(const QByteArray& bytes) override {
        if (bytes == "\x13") ++pauses;
        if (bytes == "\x11") ++resumes;
        mPort.write(bytes);
    }
    // Keeps the largest backlog that any poll by the driver has seen, so the test can show that
    // flow control kept it down.
    int bytesWaiting() override {
        const int waiting = mPort.bytesWaiting();
        mostWaiting = qMax(mostWaiting, waiting);
        return waiting;
    }

    int pauses = 0;
    int resumes = 0;
    int mostWaiting = 0;
};

// The port is declared before the driver, so it is constructed first and the driver is built with
// a live port. Both share the one clock.
struct Connection {
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<CountingPort> port = std::make_shared<CountingPort>(clock);
    CDriver driver{port, clock};

    // Allows 300 ms to initialise the port, and a read timeout of 5000 ms unless the test passes a
    // shorter one. Returns true only when OpenPort returns OPS_OK.
    bool open(const Devsim& devsim, int readTimeout = 5000) {
        driver.setComPort(devsim.port());
        driver.setComInitializeTimeoOut(300);
        driver.setComReadTimeOut(readTimeout);
        return driver.OpenPort() == OPS_OK;
    }
};

// Returns the path whether or not the file could be written.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return path;
}

}  // namespace

class TestDatabaseDownload : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Without --model the simulator answers as the older generation, which the FirmwareV2 check
    // confirms.
    void olderFirmware() {
        const QString records = writeFile(dir, "gen1.json", R"({"series": [{"time": "2009-06-15 08:30:00",
            "texts": {"location": "L\u00fcnen", "street": "Lindenstr. 18, Nord"},
            "measurements": [
              {"time": "2009-06-15 08:31:10", "rl": 245.5, "qd": 1.37, "average": 10, "latitude": "N 51.5",
               "longitude": "O 7.25", "temperature": -3, "humidity": 71},
              {"time": "2009-06-15 08:32:10", "rl": 100, "qd": 2, "deleted": true},
              {"time": "2009-06-16 00:00:00", "rl": 120, "qd": 3, "aux": ["a1", "", "", "", "", "a6"]}]}]})");
        Devsim devsim;
        QVERIFY2(devsim.start({"--records", records}), qPrintable(devsim.errorString()));
        Connection c;
        QVERIFY(c.open(devsim));
        QVERIFY(!c.driver.FirmwareV2());
        // The records are read under a German default locale, where the decimal separator is a
        // comma; 1.37 and 245.5 must still come out as 1.37 and 245.5.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(c.driver.GetDatabaseRecordCount(), 3);
        DatabaseRecord first, second, third;
        c.driver.GetDatabaseRecord(0, first);
        c.driver.GetDatabaseRecord(1, second);
        c.driver.GetDatabaseRecord(2, third);
        // The locale is restored before any comparison, so a failed check cannot leave the German
        // locale in place for the later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(first.Qd, 1.37f);
        QCOMPARE(first.RL, 245.5f);
        QCOMPARE(first.AverageCounter, 10);
        QCOMPARE(first.Location, QString::fromUtf8("Lünen"));
        QCOMPARE(first.Street, QString("Lindenstr. 18, Nord"));
        QCOMPARE(first.DateTime, QDateTime(QDate(2009, 6, 15), QTime(8, 31, 10), Qt::UTC));
        // The instrument's latitude text gains a degree sign.
        QCOMPARE(first.GPSB, QString::fromUtf8("N 51.5°"));
        QCOMPARE(first.tempC, QString("-3"));
        QVERIFY(!first.Deleted);
        // A record marked deleted is still delivered, with its flag set.
        QVERIFY(second.Deleted);
        QCOMPARE(third.DateTime, QDateTime(QDate(2009, 6, 16), QTime(0, 0), Qt::UTC));
        QCOMPARE(third.aux6, QString("a6"));
    }

    void newerFirmwareSeries() {
        const QString records = writeFile(dir, "gen2.json", R"({"series": [
            {"time": "2010-03-01 09:00:00", "texts": {"location": "Arnfeld"},
             "measurements": [{"time": "2010-03-01 09:01:00", "rl": 250, "qd": 140, "latitude": "N+47.1", "longitude": "O+8.5"},
                              {"time": "2010-03-01 09:02:00", "rl": 260, "qd": 150, "angle": 229, "color": 2}]},
            {"time": "2010-03-02 10:00:00", "measurements": [{"time": "2010-03-02 10:01:00", "rl": 270, "qd": 160}]}]})");
        const QString log = dir.filePath("gen2.log");
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2600", "--records", records, "--command-log", log}),
                 qPrintable(devsim.errorString()));
        Connection c;
        QVERIFY(c.open(devsim));
        QVERIFY(c.driver.FirmwareV2());
        QCOMPARE(c.driver.GetDatabaseRecordCount(), 3);
        DatabaseRecord second;
        c.driver.GetDatabaseRecord(1, second);
        QCOMPARE(second.RL, 260.0f);
        // The raw angle 229 comes back as the text "2.29".
        QCOMPARE(second.Angle, QString("2.29"));
        QCOMPARE(second.Color, QString("2"));
        // The location comes from the series' texts, not from the measurement.
        QCOMPARE(second.Location, QString("Arnfeld"));
        QCOMPARE(FileContents::commandsIn(log).count("GD 1"), 1);  // the same image is not fetched twice

        // Deleting record 0 sends one "CD" with its series' time, which removes the whole first
        // series. Index 1 then names a record of that removed series, so no second "CD" is sent.
        c.driver.RemoveDatabaseRecord(0);
        c.driver.RemoveDatabaseRecord(1);  // the series is gone already
        QCOMPARE(FileContents::commandsIn(log).filter("CD ").size(), 1);
        QVERIFY(FileContents::commandsIn(log).contains("CD 2010-03-01 09:00:00"));
        // The count comes from a fresh image, which holds only the 270 record of the second
        // series.
        QCOMPARE(c.driver.GetDatabaseRecordCount(), 1);  // the instrument's new image
        DatabaseRecord left;
        c.driver.GetDatabaseRecord(0, left);
        QCOMPARE(left.RL, 270.0f);
    }

    // A host slower than the line: the backlog reaches the pause mark, the instrument is paused and resumed,
    // and every record arrives.
    void pacedImageNeedsFlowControl() {
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2600", "--generate", "150", "--baud", "230400"}),
                 qPrintable(devsim.errorString()));
        Connection c;
        QVERIFY(c.open(devsim));
        // Tracing must be on for TraceReceive to be emitted. The slot sleeps 10 ms for each
        // received piece, which makes the host slower than the 230400 baud line.
        c.driver.setTrace(true);
        QObject::connect(&c.driver, &CDriver::TraceReceive, [](const QString&) { QThread::msleep(10); });
        QCOMPARE(c.driver.GetDatabaseRecordCount(), 150);
        QVERIFY(c.port->pauses >= 1);
        // Every pause is matched by a resume; an unmatched pause would leave the instrument
        // stopped.
        QCOMPARE(c.port->resumes, c.port->pauses);
        QVERIFY(c.port->mostWaiting < 10000);
    }

    void silenceInTheMiddleOfADownload() {
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2600", "--generate", "200", "--stop-after", "60"}),
                 qPrintable(devsim.errorString()));
        Connection c;
        // A read timeout of 300 ms ends the download soon after the simulator falls silent.
        QVERIFY(c.open(devsim, 300));
        const int count = c.driver.GetDatabaseRecordCount();
        // The count holds what arrived before the silence: more than none and fewer than the 200
        // generated.
        QVERIFY2(count > 0 && count < 200, qPrintable(QString::number(count)));
        QCOMPARE(c.driver.cachedIdentification(), 0);  // so a later look tries again
    }

    void damagedImageIsFetchedOnce() {
        const QString log = dir.filePath("damaged.log");
        Devsim devsim;
        QVERIFY2(devsim.start(
                     {"--model", "2600", "--generate", "30", "--image-format-error", "--command-log", log}),
                 qPrintable(devsim.errorString()));
        Connection c;
        QVERIFY(c.open(devsim));
        // With the format error, only 10 of the 30 generated records are counted.
        QCOMPARE(c.driver.GetDatabaseRecordCount(), 10);
        // Reading three records after the count must reuse the image already fetched, which the
        // single "GD 1" in the log shows.
        for (int i = 0; i < 3; ++i) {
            DatabaseRecord r;
            c.driver.GetDatabaseRecord(i, r);
        }
        QCOMPARE(FileContents::commandsIn(log).count("GD 1"), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseDownload)
#include "tst_databasedownload.moc"
