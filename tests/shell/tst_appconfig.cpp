// The shell's application settings through the settings store, in a temporary settings folder.

#include <QTemporaryDir>
#include <QTest>

#include "CAppConfig.h"
#include "CRegistry.h"
#include "Language.h"
#include "MonitorSwitch.h"
#include "SettingsFolder.h"
#include "ShellLanguage.h"

namespace {

// Points a registry object at the given root and at the same base path the configuration class
// uses, so tests read and write exactly where it does.
CRegistry lumoraKey(REG_ROOT_KEY root) {
    CRegistry registry;
    registry.setRootKey(root);
    registry.setBasePath(CAppConfig::GetBasePath());
    return registry;
}

// The stored text, or "<missing>".
QString stored(REG_ROOT_KEY root, const char* name) {
    qint32 result = 0;
    const QString text = lumoraKey(root).LoadString({}, QLatin1String(name), {}, &result, REG_USE_DEFAULT,
                                                    KEY_USE_DEFAULT, CHOICE_DONT);
    // Only a result of 3 counts as a stored value, so an empty stored text is told apart from an
    // absent one.
    return result == 3 ? text : QStringLiteral("<missing>");
}

}  // namespace

class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    // Each test starts on a renewed settings folder, so no value from an earlier test is seen;
    // cleanup releases it.
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    // Every key in this file is read and written under this fixed base path.
    void basePath() { QCOMPARE(CAppConfig::GetBasePath(), QStringLiteral("Software\\Tessaly GmbH\\Lumora")); }

    // A fresh installation: English, the first brand, no update page; the empty values are created
    // where they belong.
    void freshInstallation() {
        CAppConfig config;
        QVERIFY(config.Load());
        QCOMPARE(config.WebsiteUpdate(), QString());
        QCOMPARE(config.Vendor(), 0);
        QCOMPARE(config.LanguageCode(), qint32(LNG_ENGLISH));
        QCOMPARE(stored(HKEY_LOCAL_MACHINE, "WebsiteUpdate"), QString());
        QCOMPARE(stored(HKEY_LOCAL_MACHINE, "Vendor"), QString());
        QCOMPARE(stored(HKEY_CURRENT_USER, "Language"), QString());
        // The machine root must get no Language entry; the language lives under the user's root
        // only.
        QCOMPARE(stored(HKEY_LOCAL_MACHINE, "Language"), QStringLiteral("<missing>"));
    }

    void installationValues() {
        // A value placed under the machine root before Load is handed back unchanged.
        QVERIFY(
            lumoraKey(HKEY_LOCAL_MACHINE).SaveString({}, "WebsiteUpdate", "http://updates.example/lumora"));
        CAppConfig config;
        QVERIFY(config.Load());
        QCOMPARE(config.WebsiteUpdate(), QStringLiteral("http://updates.example/lumora"));
    }

    void vendor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("brand");
        // The brand is chosen by a whole-text match that ignores case: the second brand's name
        // with more text after it, an unknown name or an empty text all give 0.
        QTest::newRow("first brand") << "kavell" << 0;
        QTest::newRow("second brand") << "quillon" << 1;
        QTest::newRow("second brand in capitals") << "QUILLON" << 1;
        QTest::newRow("longer text") << "quillon gmbh" << 0;
        QTest::newRow("other") << "acme" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void vendor() {
        QFETCH(QString, text);
        QFETCH(int, brand);
        QVERIFY(lumoraKey(HKEY_LOCAL_MACHINE).SaveString({}, "Vendor", text));
        CAppConfig config;
        QVERIFY(config.Load());
        QCOMPARE(config.Vendor(), brand);
    }

    void languageRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        // Three-letter codes match regardless of case; a longer text, an unknown code or an empty
        // one falls back to English.
        QTest::newRow("GER") << "GER" << int(LNG_GERMAN);
        QTest::newRow("eng") << "eng" << int(LNG_ENGLISH);
        QTest::newRow("Eng") << "Eng" << int(LNG_ENGLISH);
        QTest::newRow("fre") << "fre" << int(LNG_FRENCH);
        QTest::newRow("ita") << "ita" << int(LNG_ITALIAN);
        QTest::newRow("unknown") << "ESP" << int(LNG_ENGLISH);
        QTest::newRow("longer") << "GERMAN" << int(LNG_ENGLISH);
        QTest::newRow("empty") << "" << int(LNG_ENGLISH);
    }
    void languageRead() {
        QFETCH(QString, text);
        QFETCH(int, language);
        QVERIFY(lumoraKey(HKEY_CURRENT_USER).SaveString({}, "Language", text));
        CAppConfig config;
        QVERIFY(config.Load());
        QCOMPARE(config.LanguageCode(), language);
    }

    void languageSaved_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        // Codes are written as three capitals; any code that is not one of the four languages,
        // such as 0, is written as ENG.
        QTest::newRow("German") << int(LNG_GERMAN) << "GER";
        QTest::newRow("English") << int(LNG_ENGLISH) << "ENG";
        QTest::newRow("French") << int(LNG_FRENCH) << "FRE";
        QTest::newRow("Italian") << int(LNG_ITALIAN) << "ITA";
        QTest::newRow("anything else") << 0 << "ENG";
    }
    void languageSaved() {
        QFETCH(int, language);
        QFETCH(QString, text);
        CAppConfig config;
        QVERIFY(config.Load());
        config.setLanguageCode(language);
        QVERIFY(config.Save());
        QCOMPARE(stored(HKEY_CURRENT_USER, "Language"), text);
        QCOMPARE(stored(HKEY_LOCAL_MACHINE, "Language"), QStringLiteral("<missing>"));
        CAppConfig again;
        QVERIFY(again.Load());
        // Reloading must give back what the stored text means, so the last row comes back as
        // English rather than 0.
        QCOMPARE(again.LanguageCode(), CAppConfig::LanguageFromText(text));
    }

    // The language of a run: read at start, changed in the options, written back at the end under the
    // user's root only.
    void languageOfARun() {
        // Stored in lower case; Load still reads it as French.
        QVERIFY(lumoraKey(HKEY_CURRENT_USER).SaveString({}, "Language", "fre"));
        CAppConfig config;
        QVERIFY(config.Load());
        SetLanguage(config.LanguageCode());
        QCOMPARE(GetLanguage(), qint32(LNG_FRENCH));
        SetLanguage(LNG_ITALIAN);
        config.setLanguageCode(GetLanguage());
        QVERIFY(config.Save());
        // The saved text is in capitals even though the value read at start was lower case.
        QCOMPARE(stored(HKEY_CURRENT_USER, "Language"), QStringLiteral("ITA"));
        QCOMPARE(stored(HKEY_LOCAL_MACHINE, "Language"), QStringLiteral("<missing>"));
    }

    // Before any language is set the shell's texts are not found; a message shown then is English.
    void messageLanguageBeforeStart() {
        // Zero selects no language, so the message language falls back to English; once German is
        // set, messages follow it.
        SetLanguage(0);
        QCOMPARE(MessageLanguage(), qint32(LNG_ENGLISH));
        SetLanguage(LNG_GERMAN);
        QCOMPARE(MessageLanguage(), qint32(LNG_GERMAN));
    }

    void monitorSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("monitor");
        // The switch is found as text anywhere in any argument, ignoring case: inside x/monitorY
        // it still counts, while a shortened form or one without the slash does not.
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("alone") << QStringList{"/monitor"} << true;
        QTest::newRow("capitals") << QStringList{"/MoNiToR"} << true;
        QTest::newRow("among others") << QStringList{"-x", "/MONITOR", "file.txt"} << true;
        QTest::newRow("inside another argument") << QStringList{"x/monitorY"} << true;
        QTest::newRow("shortened") << QStringList{"/mon"} << false;
        QTest::newRow("without the slash") << QStringList{"monitor"} << false;
    }
    void monitorSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, monitor);
        QCOMPARE(MonitorSwitch(arguments), monitor);
    }

private:
    SettingsFolder mSettings;
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
