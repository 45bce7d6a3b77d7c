// The firmware wizard's settings in a settings folder of each test's own.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "CAppConfig.h"
#include "CRegistry.h"
#include "SettingsFolder.h"

using namespace LumoraFirmwareUpdate;

namespace {

// Writes one value under the wizard's base path at the given root, integers as long values and
// everything else as text, so a case can seed settings as the installer or an earlier run would.
void store(REG_ROOT_KEY root, const QString& name, const QVariant& value) {
    CRegistry r;
    r.setRootKey(root);
    r.setBasePath(CAppConfig::BasePath());
    if (value.typeId() == QMetaType::Int)
        r.SaveLong({}, name, value.toInt());
    else
        r.SaveString({}, name, value.toString());
}

}  // namespace

class TestFlashConfig : public QObject {
    Q_OBJECT

    SettingsFolder mSettings;
    // The library and documents folders are made once for the test object and shared by all its
    // tests; only the settings folder is renewed for each test.
    QTemporaryDir mLibrary;
    QTemporaryDir mDocuments;

private slots:
    // Each test starts from an empty settings folder, so values stored by one cannot reach the
    // next.
    void init() { QVERIFY(mSettings.renew()); }

    void freshInstallation() {
        // The first argument reports whether the control key is held; false lets stored settings
        // such as SkipStep1 take effect.
        CAppConfig config([] { return false; }, mLibrary.path(), mDocuments.path());
        QVERIFY(config.Load());
        QVERIFY(!config.SkipStep1());
        // With nothing stored, the output path is the library folder's Firmware subfolder, ending
        // in a separator.
        QCOMPARE(config.OutputPath(), mLibrary.path() + QStringLiteral("/Firmware/"));
        QVERIFY(config.LiveUpdateURL().isEmpty());
    }

    void defaultPath_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portable copy") << "/opt/lumora/addins" << true << "/opt/lumora/addins/Firmware/";
        // A library at the root gives /Firmware/ with a single separator, not //Firmware/.
        QTest::newRow("library in the root") << "/" << true << "/Firmware/";
        // A library folder that is not writable, or not known at all, sends firmware to the
        // documents folder's Lumora/Firmware instead.
        QTest::newRow("installed, read-only")
            << "/usr/lib/lumora/addins" << false << "/home/u/Documents/Lumora/Firmware/";
        QTest::newRow("unknown library folder") << "" << true << "/home/u/Documents/Lumora/Firmware/";
    }
    void defaultPath() {
        QFETCH(QString, library);
        QFETCH(bool, writable);
        QTEST(CAppConfig::DefaultOutputPath(library, writable, QStringLiteral("/home/u/Documents")),
              "expected");
    }

    void storedValues_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("without separator") << "/data/fw"
                                           << "/data/fw/";
        QTest::newRow("with separator") << "/data/fw/"
                                        << "/data/fw/";
        // A stored path that already ends in a backslash counts as ending in a separator, so
        // nothing is added.
        QTest::newRow("backslash kept") << "C:\\Firmware\\"
                                        << "C:\\Firmware\\";
    }
    void storedValues() {
        QFETCH(QString, stored);
        store(HKEY_CURRENT_USER, QStringLiteral("OutputPath"), stored);
        // -1 is the stored form of true, as saveWritesTheUsersValues shows.
        store(HKEY_CURRENT_USER, QStringLiteral("SkipStep1"), -1);
        CAppConfig config([] { return false; }, mLibrary.path(), mDocuments.path());
        QVERIFY(config.Load());
        QTEST(config.OutputPath(), "expected");
        QVERIFY(config.SkipStep1());
    }

    void controlKeyShowsTheWelcomePage() {
        store(HKEY_CURRENT_USER, QStringLiteral("SkipStep1"), -1);
        // Holding control forces the welcome page even though SkipStep1 is stored as true.
        CAppConfig config([] { return true; }, mLibrary.path(), mDocuments.path());
        QVERIFY(config.Load());
        QVERIFY(!config.SkipStep1());
    }

    // Only the installer's value counts: one in the user's own settings is ignored.
    void addressFromTheMachineOnly() {
        store(HKEY_CURRENT_USER, QStringLiteral("LiveUpdateURL"), QStringLiteral("http://user.example/x"));
        CAppConfig user([] { return false; }, mLibrary.path(), mDocuments.path());
        // Load's result is not checked here; the case only requires that the user's address is
        // left unread.
        user.Load();
        QVERIFY(user.LiveUpdateURL().isEmpty());
        store(HKEY_LOCAL_MACHINE, QStringLiteral("LiveUpdateURL"),
              QStringLiteral("http://update.example/lumora"));
        CAppConfig machine([] { return false; }, mLibrary.path(), mDocuments.path());
        QVERIFY(machine.Load());
        QCOMPARE(machine.LiveUpdateURL(), QStringLiteral("http://update.example/lumora"));
    }

    void saveWritesTheUsersValues() {
        store(HKEY_LOCAL_MACHINE, QStringLiteral("LiveUpdateURL"),
              QStringLiteral("http://update.example/lumora"));
        CAppConfig config([] { return false; }, mLibrary.path(), mDocuments.path());
        QVERIFY(config.Load());
        config.setSkipStep1(true);
        config.setOutputPath(QStringLiteral("/srv/fw"));
        QVERIFY(config.Save());
        CRegistry r;
        r.setBasePath(CAppConfig::BasePath());
        // Values are read back with the registry's default root; the defaults 7 and none stand out
        // if a value was not written.
        QCOMPARE(r.LoadLong({}, QStringLiteral("SkipStep1"), 7), -1);
        QCOMPARE(r.LoadString({}, QStringLiteral("OutputPath"), {}), QStringLiteral("/srv/fw/"));
        // The machine's update address is loaded but is not saved into the user's settings.
        QCOMPARE(r.LoadString({}, QStringLiteral("LiveUpdateURL"), QStringLiteral("none")),
                 QStringLiteral("none"));
        config.setSkipStep1(false);
        QVERIFY(config.Save());
        // false is saved as 0.
        QCOMPARE(r.LoadLong({}, QStringLiteral("SkipStep1"), 7), 0);
    }
};

QTEST_GUILESS_MAIN(TestFlashConfig)
#include "tst_flashconfig.moc"
