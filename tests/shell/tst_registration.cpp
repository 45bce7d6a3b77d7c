// The modules and update addresses an installation registers: in the build tree, and through
// `cmake --install` into a fresh prefix.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "CAppConfig.h"
#include "CInstalledModules.h"
#include "CRegistry.h"
#include "ClassFactory.h"
#include "Language.h"

namespace {

// What the settings in `folder` register, as "type class name version code" lines.
QStringList registered(const QString& folder) {
    qputenv("LUMORA_SETTINGS_DIR", folder.toLocal8Bit());
    ClassFactory factory(QStringList{});
    CInstalledModules modules;
    if (!modules.Load(factory, LNG_ENGLISH)) return {QStringLiteral("<unreadable>")};
    QStringList lines;
    for (const CInstalledModule& module : modules) {
        lines << QStringLiteral("%1 %2 %3")
                     .arg(module.ModuleType())
                     .arg(module.ClassName(), module.ModuleCode());
    }
    return lines;
}

QString machineValue(const QString& key, const QString& name) {
    CRegistry registry;
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setBasePath(CAppConfig::GetBasePath());
    return registry.LoadString(key, name, QStringLiteral("<missing>"), nullptr, REG_USE_DEFAULT,
                               KEY_USE_DEFAULT, CHOICE_DONT);
}

void checkSettings(const QString& folder) {
    // The factory here finds no plugins, so the add-ins are listed without their module codes.
    QCOMPARE(registered(folder), QStringList({QStringLiteral("1 HRV2100.CDriver SP2D"),
                                              QStringLiteral("2 LumoraEvaluation.AddIn "),
                                              QStringLiteral("2 LumoraDataExport.AddIn "),
                                              QStringLiteral("2 LumoraFirmwareUpdate.AddIn ")}));
    CAppConfig config;
    QVERIFY(config.Load());
    QCOMPARE(config.WebsiteUpdate(), QStringLiteral(LUMORA_WEBSITE_UPDATE));
    QCOMPARE(machineValue(QStringLiteral("AddIns\\FirmwareUpdate"), QStringLiteral("LiveUpdateURL")),
             QStringLiteral(LUMORA_LIVEUPDATE_URL));
}

}  // namespace

class TestRegistration : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("LUMORA_SETTINGS_DIR"); }

    // Programs run from the build tree read the machine's settings from etc/lumora beside bin/.
    void buildTree() { checkSettings(QStringLiteral(LUMORA_BUILD_DIR "/etc/lumora")); }

    void install() {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(LUMORA_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(LUMORA_BUILD_DIR),
                     QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(cmake.waitForFinished(120000));
        QVERIFY2(cmake.exitCode() == 0, cmake.readAll().constData());
        checkSettings(prefix.path() + QStringLiteral("/etc/lumora"));
        // The desktop's menu entry and the application icon it names.
        for (const char* file : {"/share/applications/lumora-tools.desktop",
                                 "/share/icons/hicolor/scalable/apps/lumora-tools.svg",
                                 "/share/icons/hicolor/48x48/apps/lumora-tools.png",
                                 "/share/icons/hicolor/256x256/apps/lumora-tools.png"})
            QVERIFY2(QFile::exists(prefix.path() + QLatin1String(file)), file);

        // The installed command line runs with the installed libraries.
        QProcess lumora;
        lumora.start(prefix.path() + QStringLiteral("/bin/lumora"), {QStringLiteral("--help")});
        QVERIFY(lumora.waitForFinished(60000));
        QCOMPARE(lumora.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
