// What the shell presents of itself without a window: the update address, the about box's version
// tree and the splash window's minimum time.

#include <QTest>

#include "AboutTree.h"
#include "CInstalledModules.h"
#include "Language.h"
#include "SplashRule.h"
#include "UpdateQuery.h"
#include "VirtualClock.h"

namespace {

// Modules as "type:name:version:code", in registry order.
CInstalledModules modulesOf(const QStringList& entries) {
    // Each entry needs three colons: "2:::" gives type 2 and three empty fields. IDs count from 0
    // in list order.
    CInstalledModules modules;
    qint32 id = 0;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        CInstalledModule& module = modules.Add();
        module.setID(id++);
        module.setModuleType(parts[0].toInt());
        module.setModuleName(parts[1]);
        module.setVersion(parts[2]);
        module.setModuleCode(parts[3]);
    }
    return modules;
}

// A node with a nonzero TextNumber is shown as "[n]" followed by its text; for example, 101 with "
// v2.2.68" gives "[101] v2.2.68".
QStringList texts(const QList<AboutTree::Node>& nodes) {
    QStringList out;
    for (const AboutTree::Node& node : nodes)
        out << (node.TextNumber ? QStringLiteral("[%1]").arg(node.TextNumber) : QString()) + node.Text;
    return out;
}

}  // namespace

class TestShellPresentation : public QObject {
    Q_OBJECT

private slots:
    // Each module adds code=version, in order, joined by '&', and then APP and LNG follow. An
    // empty module still adds "=", and a module of type 7 is included too.
    void updateQuery_data() {
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<qint32>("language");
        QTest::addColumn<QString>("query");
        QTest::newRow("driver and export") << QStringList{"1:HRV:1.2:X1", "2:Export:2.0:DEXP"}
                                           << qint32(LNG_ENGLISH) << "X1=1.2&DEXP=2.0&APP=3.1.5&LNG=11000";
        QTest::newRow("no modules") << QStringList{} << qint32(LNG_ITALIAN) << "APP=3.1.5&LNG=13000";
        QTest::newRow("module not created")
            << QStringList{"2:::"} << qint32(LNG_GERMAN) << "=&APP=3.1.5&LNG=10000";
        QTest::newRow("other types too")
            << QStringList{"7:x:9:OT"} << qint32(LNG_FRENCH) << "OT=9&APP=3.1.5&LNG=12000";
    }
    void updateQuery() {
        QFETCH(QStringList, modules);
        QFETCH(qint32, language);
        QFETCH(QString, query);
        // The version triple {3, 1, 5} becomes "APP=3.1.5".
        QCOMPARE(UpdateQuery::Text(modulesOf(modules), {3, 1, 5}, language), query);
        // Address joins the base and the query with '?'.
        QCOMPARE(UpdateQuery::Address(QStringLiteral("http://www.example/update"), query),
                 QStringLiteral("http://www.example/update?") + query);
    }

    // Three bold, expanded groups are built. The first holds the program version. The second holds
    // the type-1 modules, where "1:::" shows as " v". The third holds the type-2 modules in
    // registry order. The type-5 module appears in no group.
    void aboutTree() {
        const AboutTree tree =
            AboutTree::Build(modulesOf({"1:HRV 2100+:2.2.68:SP2D", "2:Data Export:2.0:DEXP",
                                        "1:::", "5:Other:1:OT", "2:Firmware Update:1.1:FBLU"}),
                             {2, 2, 68});
        QCOMPARE(texts(tree.TopLevel), QStringList({"[113]", "[114]", "[115]"}));
        for (const AboutTree::Node& node : tree.TopLevel) {
            QVERIFY(node.Bold);
            QVERIFY(node.Expanded);
        }
        QCOMPARE(texts(tree.TopLevel[0].Children), QStringList({"[101] v2.2.68"}));
        QCOMPARE(texts(tree.TopLevel[1].Children), QStringList({"HRV 2100+ v2.2.68", " v"}));
        QCOMPARE(texts(tree.TopLevel[2].Children), QStringList({"Data Export v2.0", "Firmware Update v1.1"}));
    }

    // Hides on the first tick at or after the minimum time, and not before the start sequence permits.
    void splash_data() {
        QTest::addColumn<qint64>("permitAtMs");
        QTest::addColumn<qint64>("hiddenAtMs");
        QTest::newRow("main window faster") << qint64(500) << qint64(3000);
        QTest::newRow("main window slower") << qint64(4200) << qint64(5000);
        QTest::newRow("permitted at the limit") << qint64(3000) << qint64(3000);
    }
    void splash() {
        QFETCH(qint64, permitAtMs);
        QFETCH(qint64, hiddenAtMs);
        VirtualClock clock;
        // 86,399,000 ms is 23:59:59, so the three-second minimum crosses midnight. Elapsed time is
        // counted from start rather than by time of day.
        clock.advance(86'399'000);  // a second before midnight: time of day would wrap here
        const qint64 start = clock.elapsedMs();
        SplashRule splash(clock);
        QVERIFY(splash.ShowDialog(3));
        QVERIFY(splash.IsShowing());
        qint64 hiddenAt = -1;
        // Steps of 100 ms up to 10 s. Permission comes at permitAtMs and ticks happen only on
        // whole seconds; for example, permit at 4200 is first seen by the 5000 tick.
        for (qint64 t = 0; t <= 10000 && hiddenAt < 0; t += 100) {
            // Moves the clock to the absolute time start + t, whatever it read before.
            clock.advance(start + t - clock.elapsedMs());
            if (t == permitAtMs) splash.InitalizeHideDialog();
            if (t % 1000 == 0 && splash.TimerTick()) hiddenAt = t;
        }
        QCOMPARE(hiddenAt, hiddenAtMs);
        QVERIFY(!splash.IsShowing());
        QVERIFY(!splash.TimerTick());
    }

    // Shown again while showing: not shown twice, and the minimum time counts from the second call.
    void splashShownTwice() {
        // The second ShowDialog at 2000 ms returns false but restarts the minimum. At 4000 ms,
        // only 2 s after it, the tick is false; at 5000 ms the 3 s are up.
        VirtualClock clock;
        SplashRule splash(clock);
        QVERIFY(splash.ShowDialog(3));
        splash.InitalizeHideDialog();
        clock.advance(2000);
        QVERIFY(!splash.ShowDialog(3));
        clock.advance(2000);
        QVERIFY(!splash.TimerTick());
        clock.advance(1000);
        QVERIFY(splash.TimerTick());
    }
};

QTEST_GUILESS_MAIN(TestShellPresentation)
#include "tst_shellpresentation.moc"
