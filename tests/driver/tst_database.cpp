/*
 * Checks how CDriver counts, reads and deletes stored measurements against a scripted port.
 * Firmware older than 2.0 is driven one record at a time with "DS", "GM n", "CM n" and "PM".
 * Firmware 2.0 or newer works from one image instead: "GD 0" returns an identification (here the
 * image length) and "GD 1" returns S-record lines ended by "*0 ok". The driver caches that image
 * by identification and deletes whole series with "CD" and the series timestamp. NewFirmware sets
 * up that path and twoSeries supplies the image most cases use. Further cases cover simulation,
 * pinning the cache for a batch, partial or damaged images, flow control and re-entry.
 */
#include <QLocale>
#include <QTest>

#include "DriverRig.h"
#include "ImageBuilder.h"

using Bytes = QList<QByteArray>;
using B = ImageBuilder;

namespace {

// A driver connected to an instrument whose firmware is 2.0 or newer.
struct NewFirmware : DriverRig {
    // The "2.03" short version makes the driver treat the instrument as newer firmware, which
    // FirmwareV2 confirms below. Writes are cleared last, so later command checks see only what
    // the test itself triggers.
    explicit NewFirmware(const B& image) {
        application("HRV-2600 2.03");
        driver.OpenPort();
        setImage(image);
        port->writes.clear();
    }
    void setImage(const B& image) {
        // The identification is the image length, so only an image of a different size looks new
        // to the driver.
        port->script["GD 0"] = {{"GD0 " + QByteArray::number(image.bytes.size()) + ",x"}};
        QList<QByteArray> lines = image.sRecords();
        lines.append("*0 ok");
        // The braces make all lines one scripted reply, and the trailing "*0 ok" ends the
        // download.
        port->script["GD 1"] = {lines};
    }
    // Each "GD 1" is one full image fetch.
    int downloads() const { return static_cast<int>(port->commands().count("GD 1")); }
    Bytes removals() const {
        Bytes result;
        for (const QByteArray& c : port->commands())
            if (c.startsWith("CD")) result << c;
        return result;
    }
};

// The first series, at stamp(100, 3600), has a location text and two measurements (RL 250 and 260,
// Qd 140 and 150). The second, at stamp(101, 7200), has one measurement with RL 270. Records 0 and
// 1 therefore share a series and record 2 stands alone. The removal tests expect these series
// stamps as 2000-04-10 01:00:00 and 2000-04-11 02:00:00.
B twoSeries() {
    B b;
    b.series(B::stamp(100, 3600)).texts(0x0001, {"Arnfeld"});
    b.measurement(B::stamp(100, 3700), 250, 140).measurement(B::stamp(100, 3800), 260, 150);
    b.series(B::stamp(101, 7200)).measurement(B::stamp(101, 7300), 270, 160).end();
    return b;
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void olderFirmwareCounts() {
        DriverRig rig;
        rig.application();
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        rig.port->answer("DS", {{"DS 12,4096"}});
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 12);
        QCOMPARE(rig.driver.GetDatabaseSize(), 4096);
        // Assigning to script replaces the earlier answer, so the next "DS" fails and the count
        // falls back to 0.
        rig.port->script["DS"] = {{"*1 syntax error"}};
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 0);
    }

    void olderFirmwareRecord() {
        DriverRig rig;
        rig.application();
        rig.driver.OpenPort();
        // A parser that follows the default locale would misread "1.37" here.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // decimal comma must not matter
        rig.port->answer("GM 3",
                         {{"GM 9000,3661,1.37,250.5,4,\"Arnfeld\",\"Lindenstr. 18, Nord\",OK !,Pelko,10,2,"
                           "Rand,Nord,1,EN, 11.5\xB0,48.25\xB0,21.5,55,0,a1,a2,a3,a4,a5,a6"}});
        DatabaseRecord r;
        r.Color = "keep";
        r.Angle = "keep";
        rig.driver.GetDatabaseRecord(3, r);
        // The locale is restored before any QCOMPARE, because a failing compare returns early and
        // would leave the German locale set for later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(rig.port->commands().last(), QByteArray("GM 3"));
        QVERIFY(!r.Deleted);
        QCOMPARE(r.DateTime, QDateTime(QDate(2000, 1, 1).addDays(9000), QTime(1, 1, 1), Qt::UTC));
        QCOMPARE(r.Qd, 1.37f);
        QCOMPARE(r.RL, 250.5f);
        QCOMPARE(r.AverageCounter, 4);
        QCOMPARE(r.Location, QString("Arnfeld"));
        QCOMPARE(r.Street, QString("Lindenstr. 18, Nord"));
        QCOMPARE(r.Standard, QString("EN"));
        QCOMPARE(r.GPSL, QString::fromUtf8("11.5°"));
        QCOMPARE(r.GPSB, QString::fromUtf8("48.25°"));
        QCOMPARE(r.tempC, QString("21.5"));
        QCOMPARE(r.rH, QString("55"));
        QCOMPARE(r.RL15m, QString("0"));
        QCOMPARE(r.aux6, QString("a6"));
        // The GM reply sets neither Color nor Angle, so the caller's values must survive.
        QCOMPARE(r.Color, QString("keep"));
        QCOMPARE(r.Angle, QString("keep"));
    }

    void olderFirmwareDeletedAndShortRecords() {
        DriverRig rig;
        rig.application();
        rig.driver.OpenPort();
        // This reply stops after the location, and the driver must report the record as deleted.
        rig.port->answer("GM 0", {{"GM 0,0,1.5,2.5,0,Arnfeld"}});
        DatabaseRecord r;
        r.aux1 = "old";
        rig.driver.GetDatabaseRecord(0, r);
        QVERIFY(r.Deleted);
        QCOMPARE(r.Location, QString("Arnfeld"));
        QCOMPARE(r.Street, QString());  // missing fields come back empty
        // Fields missing from the reply are cleared, even ones the caller had filled in.
        QCOMPARE(r.aux1, QString());

        // An error reply leaves the whole record as the caller had it, and its code is kept in
        // ResponseCode.
        rig.port->answer("GM 99", {{"*4 out of range"}});
        DatabaseRecord untouched;
        untouched.Location = "mine";
        rig.driver.GetDatabaseRecord(99, untouched);
        QCOMPARE(untouched.Location, QString("mine"));
        QCOMPARE(rig.driver.ResponseCode(), 4);
    }

    void olderFirmwareRemoval() {
        DriverRig rig;
        rig.application();
        rig.driver.OpenPort();
        rig.port->writes.clear();
        rig.port->answer("CM 3", {{"*0 ok"}});
        rig.port->answer("PM", {{"*0 ok"}});
        // The true flag adds "PM" after "CM 3"; without it only "CM 4" is sent. "CM 4" has no
        // scripted answer, yet the driver must still end up not busy.
        rig.driver.RemoveDatabaseRecord(3, true);
        rig.driver.RemoveDatabaseRecord(4);
        QCOMPARE(rig.port->commands(), (Bytes{"CM 3", "PM", "CM 4"}));
        QVERIFY(!rig.driver.isBusy());
    }

    void individualOutputs() {
        DriverRig rig;
        rig.driver.setSimulation(true);
        bool deleted = true;
        QDateTime when;
        float qd = 0, rl = 0;
        qint32 average = 0;
        QString location, street, remark, op, km, section, line, direction, typ, standard;
        QString colour = "caller", angle = "caller";
        // Outputs passed as nullptr are skipped. In simulation, colour and angle keep the caller's
        // text.
        rig.driver.GetDatabaseRecord(0, deleted, when, qd, rl, average, location, street, remark, op, km,
                                     section, line, direction, typ, standard, nullptr, nullptr, nullptr,
                                     nullptr, &colour, nullptr, &angle);
        QCOMPARE(qd, 1.37f);
        QCOMPARE(rl, 1.02f);
        QCOMPARE(location, QString("Arnfeld"));
        QVERIFY(deleted);  // kept: simulation leaves it as the caller set it
        QCOMPARE(colour, QString("caller"));
        QCOMPARE(angle, QString("caller"));
    }

    // daysBack is how far before the clock's current day the record's date must fall. Record 4
    // gives 1.0 five days back. The out-of-range indexes 7 and -1 give zeros and one day back.
    void simulation_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<float>("qd");
        QTest::addColumn<float>("rl");
        QTest::addColumn<int>("daysBack");
        QTest::newRow("0") << 0 << 1.37f << 1.02f << 1;
        QTest::newRow("4") << 4 << 1.0f << 1.0f << 5;
        QTest::newRow("7") << 7 << 0.0f << 0.0f << 1;
        QTest::newRow("-1") << -1 << 0.0f << 0.0f << 1;
    }
    void simulation() {
        QFETCH(int, record);
        QFETCH(float, qd);
        QFETCH(float, rl);
        QFETCH(int, daysBack);
        DriverRig rig;
        // Pinning the clock makes the simulated timestamps predictable; each keeps the 23:59:59
        // time of day.
        rig.clock->setNow(QDateTime(QDate(2009, 3, 2), QTime(23, 59, 59)));
        rig.driver.setSimulation(true);
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 5);
        QCOMPARE(rig.driver.GetDatabaseSize(), 800);
        DatabaseRecord r;
        rig.driver.GetDatabaseRecord(record, r);
        QCOMPARE(r.Qd, qd);
        QCOMPARE(r.RL, rl);
        QCOMPARE(r.Operator, QString("Pelko"));
        QCOMPARE(r.DateTime, QDateTime(QDate(2009, 3, 2).addDays(-daysBack), QTime(23, 59, 59), Qt::UTC));
        // In simulation a removal writes nothing to the port, even with the flag set.
        rig.driver.RemoveDatabaseRecord(0, true);
        QVERIFY(rig.port->writes.isEmpty());
    }

    void newerFirmwareCache() {
        NewFirmware rig(twoSeries());
        QVERIFY(rig.driver.FirmwareV2());
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        // On newer firmware the size is the record count, not a byte figure.
        QCOMPARE(rig.driver.GetDatabaseSize(), 3);
        QCOMPARE(rig.downloads(), 1);
        QCOMPARE(rig.driver.cachedIdentification(), twoSeries().bytes.size());
        DatabaseRecord r;
        rig.driver.GetDatabaseRecord(1, r);
        QCOMPARE(rig.downloads(), 1);  // unchanged identification: nothing downloaded
        QCOMPARE(r.RL, 260.0f);
        QCOMPARE(r.Qd, 150.0f);
        QCOMPARE(r.Location, QString("Arnfeld"));
        // RL15m, tempC, CalibColor and aux1 are not taken from the image, and the test expects
        // these fixed defaults.
        QCOMPARE(r.RL15m, QString("0"));
        QCOMPARE(r.tempC, QString("-128"));
        QCOMPARE(r.CalibColor, QString("0"));
        QCOMPARE(r.aux1, QString());

        DatabaseRecord beyond;
        beyond.Location = "mine";
        rig.driver.GetDatabaseRecord(3, beyond);
        QCOMPARE(beyond.Location, QString("mine"));

        // DBclearV2 drops the cache even though the identification is unchanged, so the next count
        // fetches the image again.
        rig.driver.DBclearV2();
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        QCOMPARE(rig.downloads(), 2);
    }

    void newerFirmwareSeriesRemoval() {
        NewFirmware rig(twoSeries());
        rig.driver.RemoveDatabaseRecord(0, true);
        rig.driver.RemoveDatabaseRecord(1);
        // Records 0 and 1 belong to the same series, so one "CD" with that series' start covers
        // both.
        QCOMPARE(rig.removals(), Bytes{"CD 2000-04-10 01:00:00"});
        DatabaseRecord first, second, other;
        rig.driver.GetDatabaseRecord(0, first);
        rig.driver.GetDatabaseRecord(1, second);
        rig.driver.GetDatabaseRecord(2, other);
        QVERIFY(first.Deleted && second.Deleted);
        QVERIFY(!other.Deleted);
        // After the deletion both records of the series read as Deleted, while the other series is
        // untouched. The flag sends no "PM" on this firmware.
        QVERIFY(!rig.port->commands().contains("PM"));
    }

    // "CD" gets no reply: asking for the identification again is how a deletion shows, and the changed
    // image is fetched so that the cache holds what is left.
    void newerFirmwareRefreshAsksForTheIdentification() {
        NewFirmware rig(twoSeries());
        rig.driver.RemoveDatabaseRecord(2);
        QCOMPARE(rig.removals(), Bytes{"CD 2000-04-11 02:00:00"});
        B first;
        first.series(B::stamp(100, 3600)).texts(0x0001, {"Arnfeld"});
        first.measurement(B::stamp(100, 3700), 250, 140).measurement(B::stamp(100, 3800), 260, 150).end();
        // From here the instrument reports only the first series, and the shorter image gets a new
        // identification.
        rig.setImage(first);
        rig.port->writes.clear();
        rig.driver.RefreshDatabase();
        QVERIFY(rig.driver.Success());
        // The identification changed, so the refresh goes on to fetch the image.
        QCOMPARE(rig.port->commands(), (Bytes{"GD 0", "GD 1"}));
        QCOMPARE(rig.driver.cachedIdentification(), first.bytes.size());
        QCOMPARE(rig.driver.cachedRecordCount(), 2);
    }

    // A batch against one image: the identification is asked for once when pinning; counting, reading and
    // deleting then send nothing but one "CD" per series, and nothing is fetched until the pin is let go,
    // even when the instrument reports another image meanwhile.
    void pinnedCacheAsksOnce() {
        NewFirmware rig(twoSeries());
        QVERIFY(rig.driver.PinDatabaseCache());
        QVERIFY(rig.driver.DatabaseCachePinned());
        // Pinning fetches the image once; replacing the script afterwards tests whether the pinned
        // copy is still used.
        QCOMPARE(rig.port->commands(), (Bytes{"GD 0", "GD 1"}));
        B other;
        other.series(B::stamp(5, 0)).measurement(B::stamp(5, 1), 1, 1).end();
        rig.setImage(other);
        rig.port->writes.clear();

        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        QVERIFY(!rig.driver.G15mV2());
        for (int i = 0; i < 3; ++i) {
            DatabaseRecord r;
            rig.driver.GetDatabaseRecord(i, r);
            QCOMPARE(r.RL, 250.0f + 10 * i);
        }
        // Records 1 and 0 share a series, so three removals give only two "CD" commands.
        for (int i = 2; i >= 0; --i) rig.driver.RemoveDatabaseRecord(i);
        QVERIFY(rig.driver.Success());
        QCOMPARE(rig.port->commands(), (Bytes{"CD 2000-04-11 02:00:00", "CD 2000-04-10 01:00:00"}));

        rig.port->writes.clear();
        QCOMPARE(rig.driver.QueryDatabaseIdentification(), std::optional<qint32>(other.bytes.size()));
        rig.driver.RefreshDatabase();
        // While pinned, an explicit query and a refresh each send "GD 0", but neither fetches the
        // new image, and the cache keeps the old identification.
        QCOMPARE(rig.port->commands(), (Bytes{"GD 0", "GD 0"}));
        QCOMPARE(rig.driver.cachedIdentification(), twoSeries().bytes.size());

        rig.driver.UnpinDatabaseCache();
        rig.port->writes.clear();
        // Once unpinned, the next count sees the changed identification, fetches the
        // one-measurement image and reports 1.
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 1);
        QCOMPARE(rig.port->commands(), (Bytes{"GD 0", "GD 1"}));
    }

    // Records of an image known only in part never stand for the database through a batch.
    void pinNeedsTheWholeImage() {
        NewFirmware rig(twoSeries());
        // Six of the eight-byte lines and no "*0 ok" end the download early, so pinning must fail.
        rig.port->script["GD 1"] = {twoSeries().sRecords(8).mid(0, 6)};
        QVERIFY(!rig.driver.PinDatabaseCache());
        QVERIFY(!rig.driver.DatabaseCachePinned());
        QVERIFY(!rig.driver.Success());
        // A reply that is not a "GD0" answer yields no identification, so pinning fails again.
        rig.port->script["GD 0"] = {{"XY 5"}};
        QVERIFY(!rig.driver.PinDatabaseCache());
        QCOMPARE(rig.driver.QueryDatabaseIdentification(), std::nullopt);
    }

    // Older firmware has no image: nothing to pin, nothing to ask.
    void olderFirmwarePinsNothing() {
        DriverRig rig;
        rig.application();
        rig.driver.OpenPort();
        rig.port->writes.clear();
        // On older firmware pinning succeeds without sending anything.
        QVERIFY(rig.driver.PinDatabaseCache());
        QCOMPARE(rig.driver.QueryDatabaseIdentification(), std::nullopt);
        QVERIFY(rig.port->writes.isEmpty());
    }

    void fifteenMetreRecords() {
        B b;
        // The fourth argument on the first measurement makes it come back as a 15 m record: RL
        // reads 0 and the value moves to RL15m.
        b.series(B::stamp(1, 0))
            .measurement(B::stamp(1, 1), 300, 100, 0x6000)
            .measurement(B::stamp(1, 2), 200, 90);
        b.end();
        NewFirmware rig(b);
        QVERIFY(rig.driver.G15mV2());
        DatabaseRecord fifteen, normal;
        rig.driver.GetDatabaseRecord(0, fifteen);
        rig.driver.GetDatabaseRecord(1, normal);
        QCOMPARE(fifteen.RL, 0.0f);
        QCOMPARE(fifteen.RL15m, QString("300"));
        QCOMPARE(normal.RL, 200.0f);
        QCOMPARE(normal.RL15m, QString("0"));

        DriverRig old;
        // A rig that never fetched an image reports no 15 m records.
        QVERIFY(!old.driver.G15mV2());
    }

    void flowControlPausesTheInstrument() {
        B b;
        b.series(B::stamp(1, 0));
        for (int i = 0; i < 600; ++i)
            b.measurement(B::stamp(1, static_cast<quint32>(i)), static_cast<quint16>(i), 1);
        b.end();
        NewFirmware rig(b);
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 600);
        // The whole image waits in the port at once: pause first, resume once it has drained.
        Bytes control;
        for (const QByteArray& w : rig.port->writes)
            if (w == "\x13" || w == "\x11") control << w;
        // The test expects exactly one XOFF (0x13) followed by one XON (0x11).
        QCOMPARE(control, (Bytes{"\x13", "\x11"}));
        QVERIFY(rig.clock->pumps >= b.sRecords().size());  // events run after every line
    }

    void silenceInTheMiddle() {
        B b = twoSeries();
        NewFirmware rig(b);
        QList<QByteArray> lines = b.sRecords(8);
        // Without "*0 ok" the download ends in a timeout, and only the first measurement is
        // complete.
        lines = lines.mid(0, 6);  // header and 40 bytes, ending inside the second measurement
        rig.port->script["GD 1"] = {lines};
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 1);
        QCOMPARE(rig.downloads(), 1);
        // Cut short by the line: the next look fetches it again.
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 1);
        QCOMPARE(rig.downloads(), 2);
    }

    void damagedImageIsNotFetchedOverAndOver() {
        B b;
        b.series(B::stamp(1, 0))
            .measurement(B::stamp(1, 1), 10, 1)
            .measurement(B::stamp(1, 2), 0x9000, 1)
            .end();
        NewFirmware rig(b);
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 1);
        // The damaged image is not cached as a whole, yet repeated reads must not fetch it again.
        QCOMPARE(rig.driver.cachedIdentification(), 0);
        for (int i = 0; i < 5; ++i) {
            DatabaseRecord r;
            rig.driver.GetDatabaseRecord(0, r);
            QCOMPARE(r.RL, 10.0f);
        }
        QCOMPARE(rig.downloads(), 1);
        // A new image from the instrument is fetched.
        rig.setImage(twoSeries());
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        QCOMPARE(rig.downloads(), 2);
    }

    // An image that lost bytes on the line, or carries a damaged entry, still gives the records before the
    // fault, but never as the whole database: an export would delete series it saw only in part.
    void partialImageIsNoWholeDatabase_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("responseCode");
        const QList<QByteArray> whole = twoSeries().sRecords(8);
        QList<QByteArray> garbled = whole;
        // A '0' becomes '1' and anything else becomes '0', so the character always changes and the
        // line's checksum no longer matches.
        garbled[3][20] = garbled[3][20] == '0' ? '1' : '0';  // fails its checksum
        QList<QByteArray> lost = whole;
        lost.removeAt(3);
        QTest::newRow("garbled S-record line") << garbled + QList<QByteArray>{"*0 ok"} << int(RSP_PROTOCOL);
        QTest::newRow("lost S-record line") << lost + QList<QByteArray>{"*0 ok"} << int(RSP_PROTOCOL);
        // Without the closing "*0 ok" the download ends in a timeout rather than a protocol error.
        QTest::newRow("cut short") << whole.mid(0, 6) << int(RSP_TIMEOUT);
        B damaged;
        damaged.series(B::stamp(1, 0))
            .measurement(B::stamp(1, 1), 10, 1)
            .measurement(B::stamp(1, 2), 0x9000, 1)
            .end();
        QTest::newRow("damaged entry")
            << damaged.sRecords() + QList<QByteArray>{"*0 ok"} << int(RSP_PROTOCOL);
    }
    void partialImageIsNoWholeDatabase() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, responseCode);
        NewFirmware rig(twoSeries());
        rig.port->script["GD 1"] = {lines};
        rig.driver.GetDatabaseRecordCount();
        QVERIFY(!rig.driver.Success());
        QCOMPARE(rig.driver.ResponseCode(), responseCode);
        // With no whole image, the removal is refused and sends no "CD".
        rig.driver.RemoveDatabaseRecord(0);
        QVERIFY(!rig.driver.Success());
        QCOMPARE(rig.removals(), Bytes{});

        // Once the image arrives intact, it counts in full again.
        rig.setImage(twoSeries());
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        QVERIFY(rig.driver.Success());
    }

    void recordCountLinesAreNoDamage() {
        B b = twoSeries();
        NewFirmware rig(b);
        QList<QByteArray> lines = b.sRecords(8);
        // An S5 line carries the count of data records: the total before insertion minus the
        // header and the terminator line. It goes just before the terminator, which the final "*0
        // ok" follows.
        lines.insert(lines.size() - 1, B::line('5', static_cast<quint32>(lines.size() - 2), {}, 2));
        lines.append("*0 ok");
        rig.port->script["GD 1"] = {lines};
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        QVERIFY(rig.driver.Success());
    }

    void queryWithoutIdentification() {
        NewFirmware rig(twoSeries());
        // Without a valid identification the driver reports no records and never downloads.
        rig.port->script["GD 0"] = {{"*1 syntax error"}};
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 0);
        rig.port->script["GD 0"] = {{"XY 5"}};
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 0);
        rig.driver.RemoveDatabaseRecord(0);
        QCOMPARE(rig.downloads(), 0);
        QVERIFY(rig.removals().isEmpty());
    }

    void reentryDuringDownloadIsTurnedAway() {
        NewFirmware rig(twoSeries());
        int inner = -1;
        // Pumping events while a download runs lets the driver be called again mid-fetch, and the
        // inner < 0 guard makes that happen only once.
        rig.clock->onPump = [&] {
            if (inner < 0) inner = rig.driver.GetDatabaseRecordCount();
        };
        QCOMPARE(rig.driver.GetDatabaseRecordCount(), 3);
        // The nested call is turned away with 0 and a Busy signal, while the outer call still
        // completes with all three records.
        QCOMPARE(inner, 0);
        QVERIFY(rig.events.contains("Busy"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
