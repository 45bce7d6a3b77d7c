// The export wizard's settings: what the first run stores, the Control key, the default path and its mend.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "CAppConfig.h"
#include "CRegistry.h"
#include "SettingsFolder.h"

using LumoraDataExport::CAppConfig;

namespace {

// Opens the current-user store under the config's base path, so the tests read and write values
// directly rather than through a CAppConfig.
CRegistry userStore() {
    CRegistry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    registry.setBasePath(CAppConfig::BasePath());
    return registry;
}

// A value as stored, or the marker when there is none.
qint32 storedLong(const QString& name) {
    return userStore().LoadLong({}, name, 12345, nullptr, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE_DONT);
}
QString storedString(const QString& name) {
    return userStore().LoadString({}, name, QStringLiteral("<missing>"), nullptr, REG_USE_DEFAULT,
                                  KEY_USE_DEFAULT, CHOICE_DONT);
}

}  // namespace

class TestDataExportConfig : public QObject {
    Q_OBJECT

    SettingsFolder settings;
    // The library folder is a fresh writable temporary directory, so the default output path
    // resolves to its Data subfolder.
    QTemporaryDir library;
    QTemporaryDir documents;

    CAppConfig config(bool control = false) {
        // The Control-key query is a lambda with a fixed answer, so each test decides whether the
        // key counts as held.
        return CAppConfig([control] { return control; }, library.path(), documents.path());
    }

private slots:
    // Each test starts with a renewed settings folder and releases it afterwards, so no stored
    // value carries over between tests.
    void init() { QVERIFY(settings.renew()); }
    void cleanup() { settings.release(); }

    void firstLoadStoresTheDefaults() {
        CAppConfig c = config();
        QVERIFY(c.Load());
        QCOMPARE(c.SkipStep1(), false);
        QCOMPARE(c.OpenExportFile(), true);
        QCOMPARE(c.OutputFormat(), 0);
        QCOMPARE(c.OutputPath(), library.path() + "/Data");
        QCOMPARE(storedLong("SkipStep1"), 0);
        // True is stored as -1 and false as 0.
        QCOMPARE(storedLong("OpenExportFile"), -1);
        QCOMPARE(storedLong("OutputFormat"), 0);
        QCOMPARE(storedString("OutputPath"), library.path() + "/Data");
    }

    // A writable library folder gets Data appended, with doubled slashes folded and the root
    // giving /Data rather than //Data; a read-only or empty folder falls back to the documents
    // folder plus a fixed subpath ending in Data.
    void defaultOutputPath_data() {
        QTest::addColumn<QString>("libraryFolder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portable copy") << "/opt/lumora/addins" << true << "/opt/lumora/addins/Data";
        QTest::newRow("library in the root") << "/" << true << "/Data";
        QTest::newRow("doubled separators folded") << "/opt//lumora/" << true << "/opt/lumora/Data";
        // An installed library's folder cannot be written by the operator.
        QTest::newRow("installed, read-only")
            << "/usr/lib/lumora/addins" << false << "/home/k/Documents/Lumora/Data";
        QTest::newRow("folder unknown") << "" << true << "/home/k/Documents/Lumora/Data";
    }
    void defaultOutputPath() {
        QFETCH(QString, libraryFolder);
        QFETCH(bool, writable);
        QFETCH(QString, expected);
        QCOMPARE(CAppConfig::DefaultOutputPath(libraryFolder, writable, "/home/k/Documents"), expected);
    }

    // Load strips a single trailing slash or backslash: /data// keeps one slash, while a file name
    // or an empty string passes through unchanged.
    void storedPathLosesItsTrailingSeparator_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("slash") << "/data/exports/"
                               << "/data/exports";
        QTest::newRow("backslash") << "C:\\Data\\"
                                   << "C:\\Data";
        QTest::newRow("only the last one") << "/data//"
                                           << "/data/";
        QTest::newRow("file name kept") << "/data/export.xlsx"
                                        << "/data/export.xlsx";
        QTest::newRow("empty") << ""
                               << "";
    }
    void storedPathLosesItsTrailingSeparator() {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        // Writing the path before Load makes Load read it instead of storing the default.
        QVERIFY(userStore().SaveString({}, "OutputPath", stored));
        CAppConfig c = config();
        QVERIFY(c.Load());
        QCOMPARE(c.OutputPath(), loaded);
    }

    // A held Control key shows the welcome page again; the other settings load as stored.
    void controlKeyIgnoresTheSkipFlag_data() {
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("skip");
        QTest::newRow("no key") << false << true;
        QTest::newRow("Control held") << true << false;
    }
    void controlKeyIgnoresTheSkipFlag() {
        QFETCH(bool, control);
        QFETCH(bool, skip);
        // The flag is stored as true (-1); with Control held it loads as false, yet the stored
        // value stays -1, so the override is never written back.
        QVERIFY(userStore().SaveLong({}, "SkipStep1", -1));
        QVERIFY(userStore().SaveLong({}, "OutputFormat", 1));
        QVERIFY(userStore().SaveLong({}, "OpenExportFile", 0));
        CAppConfig c = config(control);
        QVERIFY(c.Load());
        QCOMPARE(c.SkipStep1(), skip);
        QCOMPARE(c.OutputFormat(), 1);
        QCOMPARE(c.OpenExportFile(), false);
        QCOMPARE(storedLong("SkipStep1"), -1);
    }

    // A store that cannot be read fails the load; the defaults stand meanwhile.
    void unreadableStore() {
        // A directory created at the store file's path leaves the store unreadable.
        QVERIFY(QDir().mkpath(SettingsFolder::userFile()));
        CAppConfig c = config();
        QVERIFY(!c.Load());
        QCOMPARE(c.OpenExportFile(), true);
        QCOMPARE(c.OutputPath(), library.path() + "/Data");
        // Save fails as well on the same unreadable store.
        QVERIFY(!c.Save());
    }

    void propertiesChangeOnlyTheObjectUntilSaved() {
        CAppConfig c = config();
        QVERIFY(c.Load());
        c.setSkipStep1(true);
        c.setOpenExportFile(false);
        c.setOutputFormat(1);
        c.setOutputPath("");
        // Before Save the store still holds the first load's default.
        QCOMPARE(storedLong("SkipStep1"), 0);
        QVERIFY(c.Save());
        QCOMPARE(storedLong("SkipStep1"), -1);
        QCOMPARE(storedLong("OpenExportFile"), 0);
        QCOMPARE(storedLong("OutputFormat"), 1);
        // An empty path is a value, not a missing one.
        QCOMPARE(storedString("OutputPath"), QString(""));
        // A fresh object reloads the saved values, confirming the round trip including the empty
        // path.
        CAppConfig again = config();
        QVERIFY(again.Load());
        QCOMPARE(again.SkipStep1(), true);
        QCOMPARE(again.OutputPath(), QString(""));
    }
};

QTEST_GUILESS_MAIN(TestDataExportConfig)
#include "tst_dataexportconfig.moc"
