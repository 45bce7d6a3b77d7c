// The registry's module list and the module list fill, with tiny real plugins: two add-ins that work,
// one whose metadata names no class, one whose library does not load, and a class nothing provides.

#include <QDir>
#include <QTest>

#include "CAppConfig.h"
#include "CDriver.h"
#include "CInstalledModules.h"
#include "CRegistry.h"
#include "ClassFactory.h"
#include "Language.h"
#include "ModuleList.h"
#include "ModuleRegistration.h"
#include "SettingsFolder.h"

namespace {

// Six registry subkeys whose names give the list order: one type-1 driver, then five type-2
// add-ins. These are a working plugin, a second working plugin, a class nothing provides, a plugin
// whose library does not load, and one whose metadata names no class. The tests below expect
// exactly this order as IDs 0 to 5.
void registerAll() {
    ModuleRegistration::add(QStringLiteral("A"), 1, QStringLiteral("HRV2100.CDriver"));
    ModuleRegistration::add(QStringLiteral("B"), 2, QStringLiteral("LumoraTestGood.AddIn"));
    ModuleRegistration::add(QStringLiteral("C"), 2, QStringLiteral("LumoraTestFlash.AddIn"));
    ModuleRegistration::add(QStringLiteral("D"), 2, QStringLiteral("LumoraMissing.AddIn"));
    ModuleRegistration::add(QStringLiteral("E"), 2, QStringLiteral("LumoraTestBroken.AddIn"));
    ModuleRegistration::add(QStringLiteral("F"), 2, QStringLiteral("LumoraTestUnregistered.AddIn"));
}

// A single folder, set by a build-time macro, holds every test plugin the factories below scan.
QStringList pluginFolders() { return {QStringLiteral(LUMORA_TEST_PLUGIN_DIR)}; }

}  // namespace

class TestInstalledModules : public QObject {
    Q_OBJECT

private slots:
    // Each test starts on a freshly made settings folder, so registrations made by one test never
    // reach the next; if renew fails, the test stops here.
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    // The metadata of every plugin is read without loading it, the broken one's included; the one
    // without a class name is found but names nothing.
    void metadataBeforeLoading() {
        ClassFactory factory(pluginFolders());
        QStringList seen;
        for (const PluginInfo& info : factory.Plugins())
            seen << info.ClassName + QLatin1Char('|') + info.ModuleCode + QLatin1Char('|') + info.Version;
        // Sorting makes the comparison independent of the order the folder yields files in; the
        // entry with an empty class name sorts last because '|' comes after every letter.
        seen.sort();
        QCOMPARE(seen,
                 QStringList({QStringLiteral("LumoraTestBroken.AddIn|TBRK|0.9"),
                              QStringLiteral("LumoraTestFlash.AddIn|FBLU|1.4"),
                              QStringLiteral("LumoraTestGood.AddIn|TGOD|1.4"), QStringLiteral("|TUNR|1.4")}));
        // Lookups ignore case, as the lower-case spelling shows, and the driver class counts as
        // known although it is not among the plugins listed above.
        QVERIFY(factory.Knows(QStringLiteral("lumoratestgood.addin")));
        QVERIFY(factory.Knows(ClassFactory::DriverClass()));
        QVERIFY(!factory.Knows(QStringLiteral("LumoraMissing.AddIn")));
        // An empty name is never known, so the plugin whose metadata names no class cannot be
        // reached by its empty class name.
        QVERIFY(!factory.Knows(QString()));
    }

    void creation_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("why");
        // Each row gives the class asked for, whether an add-in comes back, and a piece the error
        // text must contain; the test also requires the error to be empty exactly when an add-in
        // is made.
        QTest::newRow("good") << "LumoraTestGood.AddIn" << true << "";
        QTest::newRow("case ignored") << "LUMORATESTFLASH.ADDIN" << true << "";
        QTest::newRow("broken library")
            << "LumoraTestBroken.AddIn" << false << "lumora_test_missing_variable";
        QTest::newRow("no plugin") << "LumoraMissing.AddIn" << false << "not registered";
        QTest::newRow("empty") << "" << false << "no class name";
        // CreateAddIn refuses the driver class with the same reason as an unknown class, so
        // drivers come only from CreateDriver.
        QTest::newRow("driver is no add-in") << "HRV2100.CDriver" << false << "not registered";
    }
    void creation() {
        QFETCH(QString, className);
        QFETCH(bool, created);
        QFETCH(QString, why);
        ClassFactory factory(pluginFolders());
        // Twice: a plugin already loaded, or already refused, answers the same.
        for (int round = 0; round < 2; ++round) {
            QString error;
            // The error comes back through the out-parameter; QVERIFY2 prints it when the expected
            // piece is missing.
            const std::unique_ptr<AddIn> addIn = factory.CreateAddIn(className, &error);
            QCOMPARE(bool(addIn), created);
            QVERIFY2(error.contains(why), qPrintable(error));
            // Success leaves no error text and every failure leaves one, and the second round must
            // give the same answer as the first.
            QCOMPARE(error.isEmpty(), created);
        }
    }

    void driverByClassName() {
        ClassFactory factory(pluginFolders());
        QVERIFY(factory.CreateDriver(QStringLiteral("HRV2100.CDriver")));
        // The reverse of the creation test: an add-in class gives no driver.
        QVERIFY(!factory.CreateDriver(QStringLiteral("LumoraTestGood.AddIn")));
    }

    // Every registered module is in the list, in registry order, with what it says of itself in the
    // shell's language; those that cannot be created keep empty texts.
    void load() {
        registerAll();
        ClassFactory factory(pluginFolders());
        CInstalledModules modules;
        // Load reads the registry and asks each module for its texts in the given language; German
        // is used so the names checked below are the modules' German ones.
        QVERIFY(modules.Load(factory, LNG_GERMAN));
        QCOMPARE(modules.Count(), 6);
        // A driver made here in the same language supplies the expected driver name and version,
        // so the test does not fix their wording.
        CDriver driver;
        driver.setLanguage(LNG_GERMAN);
        const struct {
            qint32 type;
            QString className, name, version, code;
        } expected[] = {
            {1, QStringLiteral("HRV2100.CDriver"), driver.GetDriverInfo(DRI_DRIVER_NAME),
             driver.GetDriverInfo(DRI_VERSION), QStringLiteral("SP2D")},
            {2, QStringLiteral("LumoraTestGood.AddIn"), QStringLiteral("Gutes Add-in"), QStringLiteral("1.4"),
             QStringLiteral("TGOD")},
            {2, QStringLiteral("LumoraTestFlash.AddIn"), QStringLiteral("Flash-Add-in"),
             QStringLiteral("1.4"), QStringLiteral("FBLU")},
            {2, QStringLiteral("LumoraMissing.AddIn"), {}, {}, {}},
            {2, QStringLiteral("LumoraTestBroken.AddIn"), {}, {}, {}},
            {2, QStringLiteral("LumoraTestUnregistered.AddIn"), {}, {}, {}},
        };
        // IDs are handed out from 0 in registry order, so the running ID also indexes the expected
        // table.
        qint32 id = 0;
        for (const CInstalledModule& module : modules) {
            QCOMPARE(module.ID(), id);
            QCOMPARE(module.ModuleType(), expected[id].type);
            QCOMPARE(module.ClassName(), expected[id].className);
            QCOMPARE(module.ModuleName(), expected[id].name);
            QCOMPARE(module.Version(), expected[id].version);
            QCOMPARE(module.ModuleCode(), expected[id].code);
            ++id;
        }
        // These guard the first row: an empty driver name or version would otherwise match an
        // empty list entry without notice.
        QVERIFY(!driver.GetDriverInfo(DRI_VERSION).isEmpty());
        QVERIFY(!driver.GetDriverInfo(DRI_DRIVER_NAME).isEmpty());
        // InstalledModuls takes an ID, so 2 is the third registered module; 6 is one past the last
        // ID and gives a null result.
        QCOMPARE(modules.InstalledModuls(2)->ClassName(), QStringLiteral("LumoraTestFlash.AddIn"));
        QVERIFY(!modules.InstalledModuls(6));
    }

    // The two working add-ins are listed with their icons; each add-in that cannot be created gives
    // message 406 with its (empty) name and class, once per fill.
    void fill() {
        registerAll();
        ClassFactory factory(pluginFolders());
        CInstalledModules modules;
        // Filling twice with the same modules object must give the same list and still six
        // modules, so a refill replaces the list rather than appending to it.
        for (int round = 0; round < 2; ++round) {
            const ModuleList list = ModuleList::Fill(modules, factory, LNG_ENGLISH);
            QCOMPARE(modules.Count(), 6);
            QCOMPARE(list.Entries.size(), 2);
            // Entry IDs are the module IDs: the driver holds 0, so the two working add-ins are 1
            // and 2, and the image key is '#' followed by that ID.
            QCOMPARE(list.Entries[0].ID, 1);
            QCOMPARE(list.Entries[0].Caption, QStringLiteral("Good add-in"));
            QCOMPARE(list.Entries[0].ImageKey, QStringLiteral("#1"));
            QCOMPARE(list.Entries[0].Icon, QByteArray("icon of TGOD"));
            QCOMPARE(list.Entries[1].ID, 2);
            QCOMPARE(list.Entries[1].Caption, QStringLiteral("Flash add-in"));
            // Each message has text 406, title 405 and the arguments name then class; the name is
            // empty because no add-in could be created to supply it, and the messages follow
            // registry order.
            const QList<ModuleList::Message> messages = {
                {406, 405, {QString(), QStringLiteral("LumoraMissing.AddIn")}},
                {406, 405, {QString(), QStringLiteral("LumoraTestBroken.AddIn")}},
                {406, 405, {QString(), QStringLiteral("LumoraTestUnregistered.AddIn")}},
            };
            QCOMPARE(list.Messages, messages);
        }
    }

    void onlyDrivers() {
        ModuleRegistration::add(QStringLiteral("HRV2100"), 1, QStringLiteral("HRV2100.CDriver"));
        // Only type-2 modules are shown or reported: a type-7 entry whose class nothing provides
        // yields neither an entry nor a message.
        ModuleRegistration::add(QStringLiteral("Other"), 7, QStringLiteral("LumoraMissing.AddIn"));
        ClassFactory factory(pluginFolders());
        CInstalledModules modules;
        const ModuleList list = ModuleList::Fill(modules, factory, LNG_ENGLISH);
        QCOMPARE(modules.Count(), 2);
        QVERIFY(list.Entries.isEmpty());
        QVERIFY(list.Messages.isEmpty());
    }

    // With no registrations at all, the fill is quiet, with no entries and no message, unlike the
    // unreadable case below.
    void emptyRegistry() {
        ClassFactory factory(pluginFolders());
        CInstalledModules modules;
        const ModuleList list = ModuleList::Fill(modules, factory, LNG_ENGLISH);
        QCOMPARE(modules.Count(), 0);
        QVERIFY(list.Entries.isEmpty());
        QVERIFY(list.Messages.isEmpty());
    }

    // Machine settings that cannot be read: message 408 instead of a silently empty list.
    void unreadableSettings() {
        // A folder with the machine settings file's name stands where that file would be, so the
        // settings exist but cannot be read as a file.
        QVERIFY(QDir(mSettings.path()).mkpath(QStringLiteral("HKEY_LOCAL_MACHINE.ini")));
        ClassFactory factory(pluginFolders());
        CInstalledModules modules;
        // Load reports the failure with false; Fill then gives message 408, titled 407 with no
        // arguments, and leaves the list empty.
        QVERIFY(!modules.Load(factory, LNG_ENGLISH));
        const ModuleList list = ModuleList::Fill(modules, factory, LNG_ENGLISH);
        QCOMPARE(modules.Count(), 0);
        QVERIFY(list.Entries.isEmpty());
        QCOMPARE(list.Messages, QList<ModuleList::Message>({{408, 407, {}}}));
    }

private:
    SettingsFolder mSettings;
};

QTEST_GUILESS_MAIN(TestInstalledModules)
#include "tst_installedmodules.moc"
