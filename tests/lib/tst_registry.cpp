// The settings store in a temporary settings folder: how key paths are built, what loads and saves
// return, conversions by stored type, sub-keys, deleting, and processes writing at the same time.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "CRegistry.h"
#include "FileSizeLimit.h"
#include "SettingsFolder.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Base path shared by most tests. Every full key in the checks is built from it with backslashes.
const QString kBase = QStringLiteral("Software\\Tessaly GmbH\\Lumora");
// The result a load or save reports when it both reached the key and read or wrote the value.
// Reaching the key alone gives RES_KEY_ACCESS_SUCCESS without the second flag.
constexpr qint32 kDone = RES_KEY_ACCESS_SUCCESS | RES_KEY_READ_WRITE_SUCCESS;

// Builds a registry for one root key and base path. Every other setting keeps the defaults checked
// in initialProperties.
CRegistry store(const QString& base = kBase, REG_ROOT_KEY root = HKEY_CURRENT_USER) {
    CRegistry registry;
    registry.setRootKey(root);
    registry.setBasePath(base);
    return registry;
}

// Reads a value without creating anything; "<missing>" when the key or value is not there.
QString peek(const QString& fullKey, const QString& name) {
    // CHOICE_DONT keeps a missing value from being written with the empty default, so peeking
    // never changes the store.
    CRegistry registry = store(fullKey);
    qint32 result = 0;
    const QString text =
        registry.LoadString({}, name, {}, &result, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE_DONT);
    // Any result other than kDone, such as a key reached without its value, counts as missing.
    return result == kDone ? text : QStringLiteral("<missing>");
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Turning auto-creation off makes GetSubKeys fail on a missing key instead of creating it, so its
// return value tells whether the key exists.
bool keyExists(const QString& fullKey) {
    CRegistry registry = store(fullKey);
    registry.setAutoCreateKey(false);
    QStringList names;
    return registry.GetSubKeys({}, names);
}

}  // namespace

// Each test runs against a settings folder renewed in init() and released in cleanup(), so no test
// sees another's files or environment changes.
class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    // The defaults every test inherits through store(): auto-creation on, auto-deletion off.
    void initialProperties() {
        const CRegistry registry;
        QCOMPARE(registry.BasePath(), QString());
        QCOMPARE(registry.RootKey(), HKEY_CURRENT_USER);
        QCOMPARE(registry.KeyOption(), REG_OPTION_NON_VOLATILE);
        QCOMPARE(registry.KeySecurity(), KEY_ALL_ACCESS);
        QVERIFY(registry.AutoCreateKey());
        QVERIFY(!registry.AutoDeleteKey());
    }

    // Rows give a base path, a key and the full path the value must end up under. Runs of
    // backslashes are stripped from both ends of each part before the parts are joined with one
    // backslash.
    void keyPath_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("full");
        QTest::newRow("backslashes around both") << kBase + "\\"
                                                 << "\\DeviceConfig\\" << kBase + "\\DeviceConfig";
        // Two backslashes on each end are all stripped, not just one: "\\\\A\\B\\\\" becomes A\B.
        QTest::newRow("several backslashes") << "\\\\" + kBase + "\\\\"
                                             << "\\\\A\\B\\\\" << kBase + "\\A\\B";
        QTest::newRow("base only") << kBase << "" << kBase;
        QTest::newRow("key only") << ""
                                  << "A\\B C"
                                  << "A\\B C";
        QTest::newRow("root itself") << ""
                                     << ""
                                     << "";
        // Stripping must not eat a one-character part: X and Y give "X\Y".
        QTest::newRow("one character is kept") << "X"
                                               << "Y"
                                               << "X\\Y";
    }
    // Saves through the split base and key, then reads through the single full path with peek to
    // show that both name the same key.
    void keyPath() {
        QFETCH(QString, base);
        QFETCH(QString, key);
        QFETCH(QString, full);
        CRegistry registry = store(base);
        qint32 result = 0;
        QVERIFY(registry.SaveString(key, "Value", "here", &result));
        QCOMPARE(result, kDone);
        QCOMPARE(peek(full, "Value"), QStringLiteral("here"));
    }

    // A lone backslash is not stripped, so it leaves an empty key name, which no key can have.
    void unusablePath_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("key");
        QTest::newRow("lone backslash key") << kBase << "\\";
        QTest::newRow("lone backslash base") << "\\"
                                             << "";
        QTest::newRow("double backslash inside") << "A\\\\B"
                                                 << "";
        QTest::newRow("name of 256 characters") << QString(256, 'n') << "";
    }
    void unusablePath() {
        QFETCH(QString, base);
        QFETCH(QString, key);
        CRegistry registry = store(base);
        // 42 is a sentinel: a failed call must leave the result untouched.
        qint32 result = 42;
        QVERIFY(!registry.SaveString(key, "Value", "x", &result));
        QCOMPARE(registry.LoadLong(key, "Value", 5, &result), 0);
        // Neither the failed save nor the load wrote a result, and the load returned 0 rather than
        // its default 5.
        QCOMPARE(result, 42);
    }

    // Names are kept exactly, whatever characters they hold; the tree does not split them.
    void namesRoundTrip_data() {
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("valueName");
        QTest::newRow("blanks") << "Lab bench 1"
                                << "Read timeout";
        QTest::newRow("slash") << "COM1/USB"
                               << "a/b";
        QTest::newRow("escapes") << "50% %2F %5C"
                                 << "%25";
        QTest::newRow("ini syntax") << "x=y;z#[w]"
                                    << "k=v;c";
        QTest::newRow("not latin") << "Gerät € Ω"
                                   << "Größe";
        QTest::newRow("reserved section name") << "General"
                                               << "General";
        QTest::newRow("unnamed value") << "Plain"
                                       << "";
        QTest::newRow("marker look-alike") << "%key"
                                           << "%default";
    }
    // Two values are saved under one key name. If the name held a separator that the tree split
    // on, GetSubKeys would list a different name or more than one.
    void namesRoundTrip() {
        QFETCH(QString, keyName);
        QFETCH(QString, valueName);
        CRegistry registry = store();
        QVERIFY(registry.SaveString(keyName, valueName, "v1"));
        QVERIFY(registry.SaveString(keyName, "Other", "v2"));
        QStringList names;
        QVERIFY(registry.GetSubKeys({}, names));
        QCOMPARE(names, QStringList{keyName});
        QCOMPARE(peek(kBase + "\\" + keyName, valueName), QStringLiteral("v1"));
        QCOMPARE(peek(kBase + "\\" + keyName, "Other"), QStringLiteral("v2"));
    }

    // A load that finds no value returns its default and, with the default choice, stores it under
    // the stored type.
    void loadMissingValueStoresDefault() {
        CRegistry registry = store();
        qint32 result = 0;
        QCOMPARE(registry.LoadLong("DeviceConfig", "Baud", 19200, &result), 19200);
        QCOMPARE(result, kDone);
        // Stored as a number: a text load sees its decimal text, a second load finds it.
        QCOMPARE(peek(kBase + "\\DeviceConfig", "Baud"), QStringLiteral("19200"));
        // A default of 1 still returns 19200, which proves the first load wrote the value.
        QCOMPARE(registry.LoadLong("DeviceConfig", "Baud", 1, &result), 19200);

        QCOMPARE(registry.LoadString({}, "WebsiteUpdate", "http://x", &result), QStringLiteral("http://x"));
        QCOMPARE(peek(kBase, "WebsiteUpdate"), QStringLiteral("http://x"));
    }

    void loadWithoutCreating_data() {
        QTest::addColumn<bool>("autoCreate");
        QTest::addColumn<int>("choice");
        QTest::newRow("CHOICE_DONT") << true << int(CHOICE_DONT);
        QTest::newRow("AutoCreateKey off") << false << int(CHOICE_USE_DEFAULT);
    }
    // Either CHOICE_DONT, or auto-creation off with the default choice, must keep a load from
    // creating the key or storing the default.
    void loadWithoutCreating() {
        QFETCH(bool, autoCreate);
        QFETCH(int, choice);
        CRegistry registry = store();
        registry.setAutoCreateKey(autoCreate);
        qint32 result = 42;
        QCOMPARE(
            registry.LoadLong("Missing", "N", 7, &result, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE(choice)),
            0);
        QCOMPARE(registry.LoadString("Missing", "T", "d", &result, REG_USE_DEFAULT, KEY_USE_DEFAULT,
                                     CHOICE(choice)),
                 QString());
        // The missing key was never reached, so neither load touched the sentinel.
        QCOMPARE(result, 42);
        QVERIFY(!keyExists(kBase + "\\Missing"));

        // On an existing key the value stays missing and the default is not returned either.
        QVERIFY(registry.SaveString("Present", "Other", "x"));
        QCOMPARE(
            registry.LoadLong("Present", "N", 7, &result, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE(choice)),
            0);
        // On the existing key only the access flag is set, because no value was read or written.
        QCOMPARE(result, qint32(RES_KEY_ACCESS_SUCCESS));
        QCOMPARE(peek(kBase + "\\Present", "N"), QStringLiteral("<missing>"));
    }

    // Rows cover when a save deletes a value instead of storing it. For a text "empty" means ""
    // and for a number it means 0. CHOICE_DO deletes an empty value, the default choice defers to
    // the AutoDeleteKey property, and CHOICE_DONT always stores.
    void saveResults_data() {
        QTest::addColumn<bool>("asNumber");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("autoDeleteProperty");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("after");
        const int use = CHOICE_USE_DEFAULT;
        QTest::newRow("empty text is stored") << false << "" << true << false << use << kDone << "";
        QTest::newRow("empty text deleted")
            << false << "" << true << false << int(CHOICE_DO) << kDone << "<missing>";
        // V never existed, so the delete finds nothing. The save still returns true, with result 1
        // instead of kDone.
        QTest::newRow("nothing to delete")
            << false << "" << false << false << int(CHOICE_DO) << 1 << "<missing>";
        QTest::newRow("property deletes") << false << "" << true << true << use << kDone << "<missing>";
        QTest::newRow("CHOICE_DONT keeps") << false << "" << true << true << int(CHOICE_DONT) << kDone << "";
        QTest::newRow("text is no empty value")
            << false << "x" << true << false << int(CHOICE_DO) << kDone << "x";
        QTest::newRow("zero is stored") << true << "0" << true << false << use << kDone << "0";
        QTest::newRow("zero deleted")
            << true << "0" << true << false << int(CHOICE_DO) << kDone << "<missing>";
        // -3 is not empty, so even with auto-deletion on it is stored.
        QTest::newRow("number is no empty value") << true << "-3" << true << true << use << kDone << "-3";
    }
    // Both branches of the set-up create key K, so the save always reaches an existing key. Only
    // whether V existed before differs.
    void saveResults() {
        QFETCH(bool, asNumber);
        QFETCH(QString, value);
        QFETCH(bool, existing);
        QFETCH(bool, autoDeleteProperty);
        QFETCH(int, choice);
        QFETCH(int, result);
        QFETCH(QString, after);
        CRegistry registry = store();
        if (existing)
            QVERIFY(registry.SaveString("K", "V", "old"));
        else
            QVERIFY(registry.SaveString("K", "Other", "x"));
        registry.setAutoDeleteKey(autoDeleteProperty);
        qint32 got = 0;
        const bool ok = asNumber ? registry.SaveLong("K", "V", value.toInt(), &got, REG_USE_DEFAULT,
                                                     KEY_USE_DEFAULT, CHOICE(choice))
                                 : registry.SaveString("K", "V", value, &got, REG_USE_DEFAULT,
                                                       KEY_USE_DEFAULT, CHOICE(choice));
        QVERIFY(ok);
        QCOMPARE(got, result);
        QCOMPARE(peek(kBase + "\\K", "V"), after);
    }

    // Saving creates missing keys, nested ones included, even with auto-creation off. That setting
    // only governs loads and listings.
    void saveCreatesKeyWhateverAutoCreate() {
        CRegistry registry = store();
        registry.setAutoCreateKey(false);
        QVERIFY(registry.SaveLong("New\\Deep", "N", 5));
        QCOMPARE(peek(kBase + "\\New\\Deep", "N"), QStringLiteral("5"));
    }

    // Without the right to set values the key is still reached, but nothing is written.
    void saveWithoutWriteRight() {
        // With KEY_READ the save opens the key and returns true, but sets only the access flag and
        // writes nothing.
        CRegistry registry = store();
        qint32 result = 0;
        QVERIFY(registry.SaveString("K", "V", "x", &result, REG_USE_DEFAULT, KEY_READ));
        QCOMPARE(result, qint32(RES_KEY_ACCESS_SUCCESS));
        QCOMPARE(peek(kBase + "\\K", "V"), QStringLiteral("<missing>"));
    }

    // The stored type decides the conversion, not the operation; a text that is no number loads as 0.
    void storedTypeDecides_data() {
        QTest::addColumn<bool>("storeNumber");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<int>("asNumber");
        QTest::newRow("number") << true << "42"
                                << "42" << 42;
        QTest::newRow("negative number") << true << "-2147483648"
                                         << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("text of a number") << false << "12"
                                          << "12" << 12;
        QTest::newRow("blanks around") << false << " 12 "
                                       << " 12 " << 12;
        QTest::newRow("half to even down") << false << "2.5"
                                           << "2.5" << 2;
        QTest::newRow("half to even up") << false << "3.5"
                                         << "3.5" << 4;
        QTest::newRow("no number") << false << "abc"
                                   << "abc" << 0;
        QTest::newRow("empty text") << false << ""
                                    << "" << 0;
        // 2147483648 is one above the largest qint32, so it reads as 0 rather than wrapping
        // around.
        QTest::newRow("too large") << false << "2147483648"
                                   << "2147483648" << 0;
        // The text holds 7, a zero character and 9. The text load stops at the zero character, so
        // both ways read 7.
        QTest::newRow("ends at zero") << false << QString::fromUtf16(u"7\u00009", 3) << "7" << 7;
        // A saved text that looks like the store's own number notation stays text, because the
        // store marks such texts on writing. It therefore reads as 0, not as a number.
        QTest::newRow("looks like a stored number") << false << "dword:0000002a"
                                                    << "dword:0000002a" << 0;
        QTest::newRow("looks escaped") << false << "sz:x"
                                       << "sz:x" << 0;
    }
    // The default of 99 is never returned, since the value exists. A row expecting 0 shows the
    // conversion gave 0, not that the value was missing.
    void storedTypeDecides() {
        QFETCH(bool, storeNumber);
        QFETCH(QString, stored);
        QFETCH(QString, asText);
        QFETCH(int, asNumber);
        CRegistry registry = store();
        QVERIFY(storeNumber ? registry.SaveLong({}, "V", stored.toInt())
                            : registry.SaveString({}, "V", stored));
        qint32 result = 0;
        QCOMPARE(registry.LoadString({}, "V", "default", &result), asText);
        QCOMPARE(result, kDone);
        result = 0;
        QCOMPARE(registry.LoadLong({}, "V", 99, &result), asNumber);
        // The value was read even when its text is no number.
        QCOMPARE(result, kDone);
    }

    // A value of a type the store does not convert reads as empty, and the read counts as done.
    void otherStoredType() {
        // The seed save creates the settings file, so the raw line below is appended to a real
        // store. Since a later entry wins, repeating the section header is harmless.
        CRegistry registry = store();
        QVERIFY(registry.SaveString({}, "Seed", "x"));
        const QString file = QDir(mSettings.path()).filePath("HKEY_CURRENT_USER.ini");
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Software]\nTessaly%20GmbH\\Lumora\\Odd=dword:xyz\n");
        ini.close();
        qint32 result = 0;
        QCOMPARE(registry.LoadString({}, "Odd", "d", &result), QString());
        QCOMPARE(result, kDone);
        QCOMPARE(registry.LoadLong({}, "Odd", 5, &result), 0);
        QCOMPARE(result, kDone);
    }

    // Three keys are created under DeviceConfig, plus one a level deeper under lab.
    void subKeys() {
        CRegistry registry = store(kBase + "\\DeviceConfig");
        for (const char* name : {"lab", "Bench", "van"}) QVERIFY(registry.SaveLong(name, "Port", 1));
        QVERIFY(registry.SaveLong("lab\\Inner", "X", 1));  // deeper keys are not listed
        // The five placeholder names must be replaced, not appended to, by the listing.
        QStringList names{"a", "b", "c", "d", "e"};
        QVERIFY(registry.GetSubKeys({}, names));
        QCOMPARE(names, (QStringList{"Bench", "lab", "van"}));

        QStringList untouched{"keep"};
        // A key without sub-keys still returns true and leaves the list as it was passed in.
        QVERIFY(registry.GetSubKeys("van", untouched));
        QCOMPARE(untouched, QStringList{"keep"});
    }

    // A name longer than the registry allows (a file edited by hand) does not hide its siblings.
    void subKeysWithAnOverlongName() {
        // The sibling Short is created through the store. The 300-character name and Zed are
        // appended by hand.
        QVERIFY(store(kBase + "\\Lists").SaveLong("Short", "N", 1));
        QFile file(iniFile());
        QVERIFY(file.open(QIODevice::Append));
        file.write("[Software]\nTessaly%20GmbH\\Lumora\\Lists\\" + QByteArray(300, 'L') +
                   "\\N=dword:00000002\n");
        file.write("Tessaly%20GmbH\\Lumora\\Lists\\Zed\\N=dword:00000003\n");
        file.close();
        CRegistry registry = store(kBase + "\\Lists");
        QStringList names;
        QVERIFY(registry.GetSubKeys({}, names));
        QCOMPARE(names, (QStringList{QString(300, 'L'), "Short", "Zed"}));
    }

    // With auto-creation off a missing key fails the listing and stays missing. With it on, the
    // same call creates the key and returns an empty listing, which leaves the list unchanged.
    void subKeysOfMissingKey() {
        CRegistry registry = store();
        registry.setAutoCreateKey(false);
        QStringList names{"keep"};
        QVERIFY(!registry.GetSubKeys("Missing", names));
        QCOMPARE(names, QStringList{"keep"});
        QVERIFY(!keyExists(kBase + "\\Missing"));

        registry.setAutoCreateKey(true);
        QVERIFY(registry.GetSubKeys("Missing", names));
        QCOMPARE(names, QStringList{"keep"});
        QVERIFY(keyExists(kBase + "\\Missing"));
    }

    // A key with a sub-key cannot be deleted, and both of its levels keep their values.
    void deleteKey() {
        CRegistry registry = store();
        QVERIFY(registry.SaveLong("Parent\\Child", "N", 1));
        QVERIFY(registry.SaveLong("Parent", "P", 2));

        QVERIFY(!registry.DeleteKey("Parent"));
        QCOMPARE(peek(kBase + "\\Parent\\Child", "N"), QStringLiteral("1"));
        QCOMPARE(peek(kBase + "\\Parent", "P"), QStringLiteral("2"));

        // Surrounding backslashes are stripped here as in saves. Deleting the same key again
        // returns false.
        QVERIFY(registry.DeleteKey("\\Parent\\Child\\"));
        QVERIFY(!keyExists(kBase + "\\Parent\\Child"));
        QVERIFY(!registry.DeleteKey("Parent\\Child"));

        // A key emptied of its last value or sub-key still exists, as in the registry.
        QVERIFY(registry.SaveLong("Parent", "P", 0, nullptr, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE_DO));
        QVERIFY(keyExists(kBase + "\\Parent"));

        // With the key as the base path and an empty key name, DeleteKey removes the base itself
        // and leaves its parent.
        CRegistry parent = store(kBase + "\\Parent");
        QVERIFY(parent.DeleteKey({}));
        QVERIFY(!keyExists(kBase + "\\Parent"));
        QVERIFY(keyExists(kBase));

        // With an empty base and an empty key there is no key to delete, so the call fails.
        CRegistry root = store({});
        QVERIFY(!root.DeleteKey({}));
    }

    // A value and a sub-key may share a name; removing one leaves the other.
    void valueAndSubKeyOfOneName() {
        CRegistry registry = store();
        QVERIFY(registry.SaveString({}, "Twin", "value"));
        QVERIFY(registry.SaveString("Twin", "Inner", "in key"));
        QVERIFY(registry.SaveString({}, "Twin", "", nullptr, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE_DO));
        QCOMPARE(peek(kBase, "Twin"), QStringLiteral("<missing>"));
        QCOMPARE(peek(kBase + "\\Twin", "Inner"), QStringLiteral("in key"));

        QVERIFY(registry.SaveString({}, "Twin", "again"));
        // Twin now has no sub-keys, so DeleteKey removes it, and the value named Twin on the
        // parent is left.
        QVERIFY(registry.DeleteKey("Twin"));
        QCOMPARE(peek(kBase, "Twin"), QStringLiteral("again"));
    }

    // Each root key has its own file named after it, and a value saved under one root cannot be
    // read through another.
    void oneFilePerRootKey() {
        QVERIFY(store(kBase, HKEY_CURRENT_USER).SaveString({}, "Language", "ENG"));
        QVERIFY(store(kBase, HKEY_LOCAL_MACHINE).SaveString({}, "Vendor", "quillon"));
        const QDir dir(mSettings.path());
        QVERIFY(QFileInfo::exists(dir.filePath("HKEY_CURRENT_USER.ini")));
        QVERIFY(QFileInfo::exists(dir.filePath("HKEY_LOCAL_MACHINE.ini")));
        QCOMPARE(store(kBase, HKEY_LOCAL_MACHINE)
                     .LoadString({}, "Language", {}, nullptr, REG_USE_DEFAULT, KEY_USE_DEFAULT, CHOICE_DONT),
                 QString());
        QCOMPARE(store(kBase, HKEY_CURRENT_USER).LoadString({}, "Language", {}), QStringLiteral("ENG"));

        CRegistry unknown = store();
        // A root key value outside the named ones has no file, so saving fails.
        unknown.setRootKey(REG_ROOT_KEY(12345));
        QVERIFY(!unknown.SaveString({}, "X", "y"));
    }

    // A folder that cannot be created: saves fail and loads give nothing, instead of reporting success.
    void unwritableFolder() {
        // The settings folder variable is pointed under a plain file, so the folder can never be
        // created.
        const QString blocker = QDir(mSettings.path()).filePath("plain-file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The settings folder variable is set in the environment, so the store looks for its
        // folder under the plain file.
        qputenv("LUMORA_SETTINGS_DIR", (blocker + "/settings").toLocal8Bit());
        CRegistry registry = store();
        qint32 result = 42;
        QVERIFY(!registry.SaveString({}, "V", "x", &result));
        QCOMPARE(registry.LoadString({}, "V", "default", &result), QString());
        QCOMPARE(result, 42);
    }

    // File times can be coarser than two quick writes; every write must still look new to other processes.
    void everyWriteMovesTheTimeStamp() {
        // Equal-length values keep the file size constant, so only the modification time shows
        // another process that the file changed. It must rise strictly on every save.
        CRegistry registry = store();
        const QString file = QDir(mSettings.path()).filePath("HKEY_CURRENT_USER.ini");
        QVERIFY(registry.SaveString({}, "V", "aaaa"));
        QDateTime before = QFileInfo(file).lastModified();
        for (const char* value : {"bbbb", "cccc", "dddd"}) {
            QVERIFY(registry.SaveString({}, "V", value));
            const QDateTime after = QFileInfo(file).lastModified();
            QVERIFY2(after > before, qPrintable(after.toString(Qt::ISODateWithMs)));
            before = after;
        }
    }

    // Three helper processes write at once, each with its own prefix. The checks expect each
    // process to have stored its 60 numbered values as their own indexes under Shared, and "Last"
    // as its prefix. Any write lost to a race shows up as -1 or as a result other than kDone.
    void concurrentProcessesLoseNothing() {
        constexpr int kPerWriter = 60;
        const QStringList prefixes{"a", "b", "c"};
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const QString& prefix : prefixes) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral(REGISTRY_WRITER_PATH), {prefix, QString::number(kPerWriter)});
            QVERIFY2(process->waitForStarted(), qPrintable(process->errorString()));
            writers.push_back(std::move(process));
        }
        for (auto& process : writers) {
            // Each writer gets up to 120000 ms and must exit with code 0.
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->exitCode(), 0);
        }
        CRegistry registry = store(kBase + "\\Shared");
        for (const QString& prefix : prefixes) {
            for (int i = 0; i < kPerWriter; ++i) {
                qint32 result = 0;
                QCOMPARE(registry.LoadLong({}, prefix + QString::number(i), -1, &result, REG_USE_DEFAULT,
                                           KEY_USE_DEFAULT, CHOICE_DONT),
                         i);
                QCOMPARE(result, kDone);
            }
        }
        // Whichever process wrote last, "Last" must hold one of the three prefixes whole.
        QVERIFY(prefixes.contains(registry.LoadString({}, "Last", {})));
    }

    // A reader in this process sees each write of another process at once, even writes of equal size.
    void otherProcessWritesAreSeen() {
        // With a count of 0 the checks expect the helper to write only "Last". Prefixes r0 to r4
        // all have the same length, so the file's size never gives a new write away.
        CRegistry registry = store(kBase + "\\Shared");
        for (int round = 0; round < 5; ++round) {
            const QString prefix = QStringLiteral("r%1").arg(round);
            QCOMPARE(QProcess::execute(QStringLiteral(REGISTRY_WRITER_PATH), {prefix, "0"}), 0);
            QCOMPARE(registry.LoadString({}, "Last", {}), prefix);
        }
    }

    // A write that fails part-way, as on a full disk, leaves the file as it was and says why; the
    // operation's result shows that nothing was written.
    void failedWriteKeepsTheFile_data() {
        QTest::addColumn<int>("percentOfOldFile");
        QTest::newRow("nothing fits") << 0;
        QTest::newRow("half of the old file fits") << 50;
        QTest::newRow("more than the old file fits") << 150;
    }
    // Twenty keys fill the file first. The note saved into Config 3 is as long as the old file, so
    // the new file would be about twice the old size and exceed the limit in every row, 150%
    // included.
    void failedWriteKeepsTheFile() {
        QFETCH(int, percentOfOldFile);
        CRegistry registry = store();
        for (int i = 0; i < 20; ++i) QVERIFY(registry.SaveLong("Config " + QString::number(i), "Baud", 9600));
        const QString file = iniFile();
        const QByteArray before = contents(file);
        qint32 result = 0;
        bool saved = false;
        {
            // The limit is held only inside this block, so the checks after it run on an unlimited
            // file.
            FileSizeLimit limit(before.size() * percentOfOldFile / 100);
            if (!limit.active()) QSKIP("the file size limit cannot be set here");
            saved = registry.SaveString("Config 3", "Note", QString(before.size(), 'x'), &result);
        }
        // The key existed, so the save returns true. Only the missing second result flag shows
        // that the value was not written.
        QVERIFY(saved);  // the key was there
        QCOMPARE(result, qint32(RES_KEY_ACCESS_SUCCESS));
        QVERIFY2(registry.LastError().contains(file), qPrintable(registry.LastError()));
        QCOMPARE(contents(file), before);
        // A failed write leaves no temporary or partial file beside the settings file.
        QCOMPARE(QDir(mSettings.path()).entryList(QDir::Files), QStringList{"HKEY_CURRENT_USER.ini"});
        // A new key that cannot be stored is no success at all.
        {
            FileSizeLimit limit(before.size() / 2);
            // Creating a new key needs the write to succeed, so here the save itself returns
            // false.
            QVERIFY(!registry.SaveLong("Config new", "Baud", 9600));
        }
        QCOMPARE(contents(file), before);
        // Once the limit is gone the same save succeeds, and LastError is cleared again.
        QVERIFY(registry.SaveString("Config 3", "Note", "fits", &result));
        QCOMPARE(result, kDone);
        QVERIFY(registry.LastError().isEmpty());
    }

    // A transaction's saves are seen by others only when it commits, all at once; a commit that fails
    // stores none of them.
    void transactionStoresAllOrNothing() {
        // Inside the transaction this registry reads its own saves, while peek, a separate
        // registry, still sees nothing until the commit.
        CRegistry registry = store(kBase + "\\Batch");
        QVERIFY(registry.BeginTransaction(true));
        for (int i = 0; i < 50; ++i) {
            qint32 result = 0;
            QVERIFY(registry.SaveLong(QString::number(i), "N", i, &result));
            QCOMPARE(result, kDone);
        }
        QCOMPARE(registry.LoadLong("7", "N", 0), 7);
        QCOMPARE(peek(kBase + "\\Batch\\7", "N"), QStringLiteral("<missing>"));
        QVERIFY(registry.CommitTransaction());
        QCOMPARE(peek(kBase + "\\Batch\\7", "N"), QStringLiteral("7"));

        const QByteArray before = contents(iniFile());
        QVERIFY(registry.BeginTransaction(true));
        for (int i = 50; i < 100; ++i) QVERIFY(registry.SaveLong(QString::number(i), "N", i));
        // The deletion of key 7 is part of the same transaction. The unchanged file after the
        // failed commit shows that it was dropped along with the fifty saves.
        QVERIFY(registry.DeleteKey("7"));
        {
            FileSizeLimit limit(before.size());
            if (!limit.active()) QSKIP("the file size limit cannot be set here");
            QVERIFY(!registry.CommitTransaction());
        }
        QVERIFY(registry.LastError().contains(iniFile()));
        QCOMPARE(contents(iniFile()), before);

        // Rolled back, nothing is stored either.
        QVERIFY(registry.BeginTransaction(true));
        QVERIFY(registry.SaveLong("60", "N", 60));
        // A rollback writes nothing, so the file stays as before.
        registry.RollbackTransaction();
        QCOMPARE(contents(iniFile()), before);
    }

    // A store that cannot be read is not an empty one: operations fail and name the file and the reason.
    void unreadableStore_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("the folder is a file") << "folder is a file";
        QTest::newRow("the file is a folder") << "file is a folder";
        QTest::newRow("no permission") << "no permission";
    }
    // The value is stored first, so each case breaks a store that really holds data. Every
    // operation must then fail and leave the file's path in LastError.
    void unreadableStore() {
        QFETCH(QString, problem);
        QVERIFY(store().SaveString({}, "V", "stored"));
        if (problem == "folder is a file") {
            const QString blocker = QDir(mSettings.path()).filePath("plain-file");
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            qputenv("LUMORA_SETTINGS_DIR", blocker.toLocal8Bit());
        } else if (problem == "file is a folder") {
            // The settings file is replaced with a folder of the same path.
            QVERIFY(QFile::remove(iniFile()));
            QVERIFY(QDir().mkpath(iniFile()));
        } else {
#ifdef Q_OS_UNIX
            // The superuser can read a file without permissions, so the case would not fail.
            if (::geteuid() == 0) QSKIP("permissions do not hold for the superuser");
#endif
            QVERIFY(QFile::setPermissions(iniFile(), QFileDevice::Permissions()));
        }
        // The file path is taken after the folder variable may have changed, so the checks name
        // the file the store actually uses.
        const QString file = iniFile();
        CRegistry registry = store();
        qint32 result = 42;
        QCOMPARE(registry.LoadString({}, "V", "default", &result), QString());
        QCOMPARE(result, 42);
        QVERIFY2(registry.LastError().contains(file), qPrintable(registry.LastError()));
        QStringList names;
        QVERIFY(!registry.GetSubKeys({}, names));
        QVERIFY(!registry.LastError().isEmpty());
        // Starting a transaction also reads the store, so it fails too.
        QVERIFY(!registry.BeginTransaction(false));
        QVERIFY(!registry.SaveString({}, "V", "x"));
        QVERIFY(registry.LastError().contains(file));
    }

    // A file saved by an editor that puts a byte-order mark first reads as without it, and a change to
    // it is stored and reported as stored.
    void byteOrderMark() {
        // A byte-order mark and CR LF line ends are written first. The following save must keep
        // the existing Language value and report kDone.
        QFile file(iniFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF[Software]\r\nTessaly%20GmbH\\Lumora\\Language=GER\r\n");
        file.close();
        CRegistry registry = store();
        qint32 result = 0;
        QVERIFY(registry.SaveString({}, "Vendor", "quillon", &result));
        QCOMPARE(result, kDone);
        QCOMPARE(registry.LoadString({}, "Language", {}), QStringLiteral("GER"));
        QCOMPARE(registry.LoadString({}, "Vendor", {}), QStringLiteral("quillon"));
    }

    // Settings files written by the settings library of earlier builds read the same, and what the
    // store writes reads back the same through that library.
    void formerFilesReadTheSame_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "COM1";
        QTest::newRow("empty") << "";
        QTest::newRow("commas") << "a,b, c";
        QTest::newRow("blanks around") << "  padded  ";
        QTest::newRow("ini syntax") << "k=v; [x] #y";
        QTest::newRow("quote and backslash") << "say \"C:\\x\"";
        QTest::newRow("control characters") << "tab\there\nnew line\x01"
                                               "1f";
        QTest::newRow("at sign first") << "@ByteArray(not really)";
        QTest::newRow("not latin") << "Grüße € Ω 😀";
        QTest::newRow("looks like a number") << "dword:0000002a";
    }
    // QSettings writes a text, bytes, a list and a non-Latin value name. The store must read them
    // as that library wrote them, and the library must read back what the store saved.
    void formerFilesReadTheSame() {
        QFETCH(QString, text);
        const QString group = "Software/Tessaly GmbH/Lumora/Compat";
        {
            // The block scope destroys the QSettings after sync, so the store reads a finished
            // file.
            QSettings former(iniFile(), QSettings::IniFormat);
            former.setValue(group + "/Text", text);
            former.setValue(group + "/Bytes", QByteArray("\x01\x02 raw"));
            former.setValue(group + "/List", QStringList{"one", "two"});
            former.setValue(group + "/Größe 1", "x");
            former.sync();
            QCOMPARE(former.status(), QSettings::NoError);
        }
        CRegistry registry = store(kBase + "\\Compat");
        // A text that looks like one of the store's own numbers is one, as it always was.
        const QString expected = text.startsWith("dword:") ? QStringLiteral("42") : text;
        QCOMPARE(registry.LoadString({}, "Text", "default"), expected);
        QCOMPARE(registry.LoadString({}, "List", "default"), QStringLiteral("one,two"));
        QCOMPARE(registry.LoadString({}, "Größe 1", "default"), QStringLiteral("x"));
        qint32 result = 0;
        // A byte array is a type the store does not convert, so it reads as empty text with kDone.
        QCOMPARE(registry.LoadString({}, "Bytes", "default", &result), QString());
        QCOMPARE(result, kDone);

        QVERIFY(registry.SaveString({}, "Again", text));
        // Read through a copy, so that the library reads the file afresh.
        const QString copy = QDir(mSettings.path()).filePath("copy.ini");
        QVERIFY(QFile::copy(iniFile(), copy));
        const QSettings former(copy, QSettings::IniFormat);
        QCOMPARE(former.status(), QSettings::NoError);
        QCOMPARE(former.value(group + "/Text").toString(), text);
        // The store writes a text that looks like its number notation with an "sz:" prefix, which
        // QSettings shows as part of the text.
        QCOMPARE(former.value(group + "/Again").toString(), text.startsWith("dword:") ? "sz:" + text : text);
        QCOMPARE(former.value(group + "/Bytes").toByteArray(), QByteArray("\x01\x02 raw"));
        QCOMPARE(former.value(group + "/Größe 1").toString(), QStringLiteral("x"));
    }

private:
    // Called each time rather than kept, so the path follows any change made earlier in the test.
    QString iniFile() const { return SettingsFolder::userFile(); }

    // Renewed before and released after each test. Its path() is the folder that holds the root
    // key files.
    SettingsFolder mSettings;
};

// The store needs no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
