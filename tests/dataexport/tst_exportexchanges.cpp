// What an export sends to the instrument, counted on a scripted port: a newer instrument's database is
// asked for once before reading and once before deleting, its series are deleted one "CD" each with nothing
// in between, and a database that changed after it was read is not deleted at all; an older instrument gets
// one "GM" per record, one "CM" per record and one "PM".

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "DriverRig.h"
#include "ExportRun.h"
#include "ImageBuilder.h"
#include "Language.h"

using Bytes = QList<QByteArray>;
using B = ImageBuilder;

namespace {

B twoSeries() {
    B b;
    b.series(B::stamp(100, 3600)).texts(0x0001, {"Arnfeld"});
    b.measurement(B::stamp(100, 3700), 250, 140).measurement(B::stamp(100, 3800), 260, 150);
    b.series(B::stamp(101, 7200)).measurement(B::stamp(101, 7300), 270, 160).end();
    return b;
}

QByteArray identification(qsizetype size) { return "GD0 " + QByteArray::number(size); }

}  // namespace

class TestExportExchanges : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    ExportOptions options(const QString& name) {
        ExportOptions o;
        o.fileName = dir.filePath(name);
        o.format = ExportFormat::Text;
        o.language = LNG_ENGLISH;
        o.locale = QLocale::c();
        o.clearAfterwards = true;
        return o;
    }

    static int linesIn(const QString& fileName) {
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count("\r\n")) : -1;
    }

private slots:
    void newerInstrument_data() {
        QTest::addColumn<int>("change");  // by how much the identification differs: before deleting, after
        QTest::addColumn<int>("changeAfter");
        QTest::addColumn<Bytes>("deleting");  // what follows the download
        QTest::addColumn<int>("failure");
        const Bytes all{"GD 0", "CD 2000-04-11 02:00:00", "CD 2000-04-10 01:00:00", "GD 0"};
        QTest::newRow("deleted") << 0 << -30 << all << int(DeletionFailure::None);
        QTest::newRow("deletion ignored") << 0 << 0 << all << int(DeletionFailure::Unchanged);
        // A measurement taken while the records were read: the database is no longer the one exported.
        QTest::newRow("changed between reading and deleting")
            << 21 << 21 << Bytes{"GD 0"} << int(DeletionFailure::Changed);
    }
    void newerInstrument() {
        QFETCH(int, change);
        QFETCH(int, changeAfter);
        QFETCH(Bytes, deleting);
        QFETCH(int, failure);
        DriverRig rig;
        rig.application("HRV-2600 2.03");
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        const B image = twoSeries();
        const qsizetype size = image.bytes.size();
        rig.port->script["GD 0"] = {
            {identification(size)}, {identification(size + change)}, {identification(size + changeAfter)}};
        QList<QByteArray> lines = image.sRecords();
        lines.append("*0 ok");
        rig.port->script["GD 1"] = {lines};
        rig.port->writes.clear();

        DriverExportSource source(rig.driver);
        ExportRun run(source, options("newer.txt"));
        run.clock = rig.clock;
        QList<QPair<qint64, qint64>> download;
        run.onDownload = [&](qint64 received, qint64 announced) { download.append({received, announced}); };
        const ExportResult result = run.run();

        QCOMPARE(result.failure, ExportFailure::None);
        QCOMPARE(int(result.deletionFailure), failure);
        QCOMPARE(result.cleared, failure == int(DeletionFailure::None));
        QCOMPARE(result.deleted, result.cleared ? 3 : 0);
        QCOMPARE(rig.port->commands(), (Bytes{"GS", "GV 1", "GD 0", "GD 1"} + deleting));
        QCOMPARE(linesIn(dir.filePath("newer.txt")), 4);
        QVERIFY(!download.isEmpty());
        QCOMPARE(download.last(), (QPair<qint64, qint64>(size, size)));
        // Later callers find the driver checking the database again.
        QVERIFY(!rig.driver.DatabaseCachePinned());
    }

    void olderInstrument() {
        DriverRig rig;
        rig.application();
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        rig.port->answer("DS", {{"DS 3,480"}});
        for (int i = 0; i < 3; ++i) {
            const QByteArray n = QByteArray::number(i);
            rig.port->answer("GM " + n, {{"GM 9000,3661,1.37,25" + n + ",4,\"Arnfeld\""}});
            rig.port->answer("CM " + n, {{"*0 ok"}});
        }
        rig.port->answer("PM", {{"*0 ok"}});
        rig.port->writes.clear();

        DriverExportSource source(rig.driver);
        ExportRun run(source, options("older.txt"));
        run.clock = rig.clock;
        const ExportResult result = run.run();

        QCOMPARE(result.failure, ExportFailure::None);
        QVERIFY(result.cleared);
        QCOMPARE(result.deleted, 3);
        QCOMPARE(rig.port->commands(),
                 (Bytes{"GS", "GV 1", "DS", "GM 0", "GM 1", "GM 2", "CM 2", "CM 1", "CM 0", "PM"}));
        QCOMPARE(linesIn(dir.filePath("older.txt")), 4);
    }
};

QTEST_GUILESS_MAIN(TestExportExchanges)
#include "tst_exportexchanges.moc"
