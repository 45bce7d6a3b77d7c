// Interface configurations through the settings store, in a temporary settings folder, and their
// hand-over to the driver.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "CAppConfig.h"
#include "CDevices.h"
#include "CDriver.h"
#include "CRegistry.h"
#include "FakeSerialPort.h"
#include "FileSizeLimit.h"
#include "SettingsFolder.h"

namespace {

// deviceConfig opens the store at DeviceConfig below the program's base path. Each configuration
// is a sub key named by its display name, as the call LoadLong("Van 2", "StopBits") shows.
CRegistry deviceConfig() {
    CRegistry registry;
    registry.setBasePath(CAppConfig::GetBasePath() + "\\DeviceConfig");
    return registry;
}

QStringList storedNames() {
    QStringList names;
    deviceConfig().GetSubKeys({}, names);
    return names;
}

// addDevice gives a new record the default settings together with the ID and name asked for, and
// returns the record in the list for further edits.
CDevice& addDevice(CDevices& devices, const QString& name, qint32 id = 0) {
    CDevice& device = devices.Add();
    device = CDevice::WithDefaults();
    device.ID = id;
    device.DisplayName = name;
    return device;
}

QString settingsFile() { return SettingsFolder::userFile(); }
QByteArray contents(const QString& path) { return SettingsFolder::contents(path); }

// Lines of a settings file holding configurations under the names given, each with only its baud rate.
// The store escapes "%", "/" and "\\" in a name, and the file escapes what is not a letter or digit.
QByteArray handWritten(const QStringList& names) {
    QByteArray text = "[Software]\n";
    for (QString name : names) {
        // "%" is escaped first; otherwise the "%" produced by the other two escapes would be
        // escaped a second time.
        name.replace("%", "%25").replace("/", "%2F").replace("\\", "%5C");
        QByteArray key;
        for (const QChar ch : name) {
            if (ch.isLetterOrNumber() && ch.unicode() < 0x80)
                key += char(ch.unicode());
            else
                key += "%" + QByteArray::number(ch.unicode(), 16).rightJustified(2, '0').toUpper();
        }
        // Every record gets only a baud rate, 0x1200, which the tests read back as 4608.
        text += "Tessaly%20GmbH\\Lumora\\DeviceConfig\\" + key + "\\Baud=dword:00001200\n";
    }
    return text;
}

void writeSettings(const QByteArray& text) {
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QStringList namesOf(const CDevices& devices) {
    QStringList names;
    for (const CDevice& device : devices) names << device.DisplayName;
    return names;
}

}  // namespace

class TestDevices : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    // Load replaces whatever the list held. An empty store loads successfully and leaves no
    // records.
    void freshInstallationHasNone() {
        CDevices devices;
        addDevice(devices, "left over");
        QVERIFY(devices.Load());
        QCOMPARE(devices.Count(), 0);
    }

    void roundTrip_data() {
        QTest::addColumn<float>("stopBits");
        QTest::addColumn<float>("stopBitsAfter");
        QTest::addColumn<QString>("portName");
        QTest::newRow("one stop bit") << 1.0f << 1.0f << "";
        QTest::newRow("one and a half becomes two") << 1.5f << 2.0f << "";
        QTest::newRow("two") << 2.0f << 2.0f << "";
        // Stop bits are stored as a whole number, rounded half to even: 1.5 gives 2, and 2.5 gives
        // 2 as well. WholeStopBits returns that same stored value.
        QTest::newRow("half to even") << 2.5f << 2.0f << "";
        QTest::newRow("device path") << 1.0f << 1.0f << "/dev/ttyUSB0";
    }
    void roundTrip() {
        QFETCH(float, stopBits);
        QFETCH(float, stopBitsAfter);
        QFETCH(QString, portName);
        CDevices devices;
        CDevice& device = devices.Add();
        device.DisplayName = "Van 2";
        device.Port = 3;
        device.Baud = 9600;
        device.Parity = 2;
        device.DataBits = 7;
        device.StopBits = stopBits;
        device.Protocol = 1;
        device.Termination = 10;
        device.ReadTimeout = 1234;
        device.PortName = portName;
        QVERIFY(devices.Save());

        CDevices loaded;
        QVERIFY(loaded.Load());
        QCOMPARE(loaded.Count(), 1);
        const CDevice& back = *loaded.begin();
        // Load numbers records from 0, so the single record has ID 0, whatever ID it had when it
        // was saved.
        QCOMPARE(back.ID, 0);
        QCOMPARE(back.DisplayName, QStringLiteral("Van 2"));
        QCOMPARE(back.Port, quint8(3));
        QCOMPARE(back.Baud, 9600);
        QCOMPARE(back.Parity, quint8(2));
        QCOMPARE(back.DataBits, quint8(7));
        QCOMPARE(back.StopBits, stopBitsAfter);
        QCOMPARE(back.Protocol, quint8(1));
        QCOMPARE(back.Termination, qint16(10));
        QCOMPARE(back.ReadTimeout, 1234);
        QCOMPARE(back.PortName, portName);
        QCOMPARE(deviceConfig().LoadLong("Van 2", "StopBits", 0), back.WholeStopBits());
    }

    void renamingLeavesNoOldKey() {
        CDevices devices;
        addDevice(devices, "Lab");
        addDevice(devices, "Van");
        QVERIFY(devices.Save());
        // A stray key below a configuration goes too.
        QVERIFY(deviceConfig().SaveLong("Van\\Stray", "X", 1));

        QVERIFY(devices.Load());
        devices.FindByName("Lab")->DisplayName = "Bench";
        devices.Remove(devices.FindByName("Van")->ID);
        QVERIFY(devices.Save());
        QCOMPARE(storedNames(), QStringList{"Bench"});
    }

    // Records are numbered from 0 at every load, in the registry's order.
    void loadRenumbers() {
        // The IDs given here, including the duplicate 77, are dropped by Load. Devices(id) then
        // looks up these new IDs, and Devices(3) finds nothing.
        CDevices devices;
        addDevice(devices, "van", 77);
        addDevice(devices, "Bench", -5);
        addDevice(devices, "lab", 77);
        QVERIFY(devices.Save());
        QVERIFY(devices.Load());
        QStringList order;
        qint32 expectedId = 0;
        for (const CDevice& device : devices) {
            QCOMPARE(device.ID, expectedId++);
            order << device.DisplayName;
        }
        QCOMPARE(order, (QStringList{"Bench", "lab", "van"}));
        QCOMPARE(devices.Devices(1)->DisplayName, QStringLiteral("lab"));
        QVERIFY(devices.Devices(3) == nullptr);
    }

    // Missing values get their defaults, and loading stores nothing; a number that does not fit its
    // field gets the default as well. A store that cannot be written loads the same.
    void defaultsAndRanges_data() {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable store") << true;
        QTest::newRow("store that cannot be written") << false;
    }
    void defaultsAndRanges() {
        QFETCH(bool, writable);
        CRegistry registry = deviceConfig();
        QVERIFY(registry.SaveLong("Bare", "Baud", 4800));
        // These values do not fit their fields: Port is a quint8, so 300 is too large; Termination
        // is a qint16, so 70000 is too large; and DataBits cannot be -1. Each of them falls back
        // to its default.
        QVERIFY(registry.SaveLong("Odd", "Port", 300));
        QVERIFY(registry.SaveLong("Odd", "Termination", 70000));
        QVERIFY(registry.SaveLong("Odd", "DataBits", -1));
        const QByteArray before = contents(settingsFile());
        const QFileInfo stamp(settingsFile());
        CDevices devices;
        {
            // A limit of 0 makes any write fail, while 1<<40 bytes is a limit no write here
            // reaches. Either way, Load must succeed without writing.
            FileSizeLimit noWrites(writable ? (qint64(1) << 40) : 0);
            if (!noWrites.active()) QSKIP("the file size limit cannot be set here");
            QVERIFY(devices.Load());
        }
        const CDevice& bare = *devices.FindByName("Bare");
        QCOMPARE(bare.Port, quint8(1));
        QCOMPARE(bare.Baud, 4800);
        QCOMPARE(bare.Parity, quint8(0));
        QCOMPARE(bare.DataBits, quint8(8));
        QCOMPARE(bare.StopBits, 1.0f);
        QCOMPARE(bare.Protocol, quint8(0));
        QCOMPARE(bare.Termination, qint16(13));
        QCOMPARE(bare.ReadTimeout, 5000);
        QCOMPARE(bare.PortName, QString());
        // FindByName("odd") finds "Odd", so name lookup ignores capitals.
        const CDevice& odd = *devices.FindByName("odd");
        QCOMPARE(odd.Port, quint8(1));
        QCOMPARE(odd.Termination, qint16(13));
        QCOMPARE(odd.DataBits, quint8(8));
        // Neither the contents nor the modification time of the settings file change, and no other
        // file appears in the folder.
        QCOMPARE(contents(settingsFile()), before);
        QCOMPARE(QFileInfo(settingsFile()).lastModified(), stamp.lastModified());
        QCOMPARE(QDir(mSettings.path()).entryList(QDir::Files), QStringList{"HKEY_CURRENT_USER.ini"});
    }

    // Two programs that loaded the same list and save their changes one after the other both keep
    // their changes, and neither brings back what the other deleted.
    void savesMergeWithWhatIsStored() {
        CDevices initial;
        for (const char* name : {"C1", "C2", "C3", "C4"}) addDevice(initial, name);
        QVERIFY(initial.Save());

        CDevices first;
        CDevices second;
        QVERIFY(first.Load());
        QVERIFY(second.Load());
        // The first list adds a record, removes C1 and renames C3. The second then adds one and
        // changes C2. Each save applies only its own changes onto what is stored.
        addDevice(first, "Added by first", -1);
        first.Remove(first.FindByName("C1")->ID);
        first.FindByName("C3")->DisplayName = "C3 renamed";
        QVERIFY(first.Save());

        addDevice(second, "Added by second", -1);
        second.FindByName("C2")->Baud = 9600;
        QVERIFY(second.Save());

        CDevices after;
        QVERIFY(after.Load());
        QCOMPARE(namesOf(after),
                 (QStringList{"Added by first", "Added by second", "C2", "C3 renamed", "C4"}));
        QCOMPARE(after.FindByName("C2")->Baud, 9600);
        QCOMPARE(after.FindByName("C3 renamed")->Baud, 19200);

        // Saved again, a list saves only what changed since.
        second.FindByName("C4")->Parity = 2;
        // The second save keeps the count at 5, so C1 does not come back and the old name C3 does
        // not reappear.
        QVERIFY(second.Save());
        QVERIFY(after.Load());
        QCOMPARE(after.Count(), 5);
        QCOMPARE(after.FindByName("C4")->Parity, quint8(2));
    }

    // What no operation could address again, or would confuse with another configuration, is left out
    // with a warning and left as it is stored; the rest loads and saves as usual.
    void storedNamesThatCannotBeUsed() {
        const QString tooLong(300, 'L');
        // The 300-character name, "a/b" and "Lab" are left out with a warning each, while "LAB"
        // and "Van" load.
        writeSettings(handWritten({"Lab", tooLong, "Van", "a/b", "LAB"}));
        CDevices devices;
        QVERIFY(devices.Load());
        // Of two names in different capitals, the first in the registry's order stays.
        QCOMPARE(namesOf(devices), (QStringList{"LAB", "Van"}));
        const QStringList warnings = devices.Warnings();
        QCOMPARE(warnings.size(), 3);
        QVERIFY2(warnings.filter("\"a/b\"").size() == 1, qPrintable(warnings.join('\n')));
        QVERIFY(warnings.filter("\"Lab\"").size() == 1);
        QVERIFY(warnings.filter(tooLong).size() == 1);
        QCOMPARE(devices.FindByName("Van")->Baud, 4608);

        devices.FindByName("Van")->Baud = 9600;
        addDevice(devices, "New", -1);
        // Saving adds "New" and changes Van, while the entries left out stay as they were stored,
        // still with baud 4608, and give the same warnings on the next load.
        QVERIFY2(devices.Save(), qPrintable(devices.ErrorText()));
        CDevices after;
        QVERIFY(after.Load());
        QCOMPARE(namesOf(after), (QStringList{"LAB", "New", "Van"}));
        QCOMPARE(after.FindByName("Van")->Baud, 9600);
        QCOMPARE(after.FindByName("Lab")->Baud, 4608);
        QCOMPARE(after.Warnings(), warnings);
    }

    // A save that cannot be written stores nothing, says why, and leaves the file as it was.
    void failedSaveStoresNothing() {
        CDevices devices;
        for (int i = 0; i < 10; ++i) addDevice(devices, QStringLiteral("Config %1").arg(i));
        QVERIFY(devices.Save());
        const QByteArray before = contents(settingsFile());
        QVERIFY(devices.Load());
        devices.Remove(devices.FindByName("Config 0")->ID);
        addDevice(devices, "Config new", -1);
        for (CDevice& device : devices) device.Baud = 9600;
        {
            // The limit is half the file's current size, so rewriting the whole file cannot
            // succeed. The failed save leaves the file byte for byte as it was.
            FileSizeLimit fullDisk(before.size() / 2);
            if (!fullDisk.active()) QSKIP("the file size limit cannot be set here");
            QVERIFY(!devices.Save());
        }
        QVERIFY2(devices.ErrorText().contains(settingsFile()), qPrintable(devices.ErrorText()));
        QCOMPARE(contents(settingsFile()), before);
        // Nothing was stored, so the next save still has everything to store.
        QVERIFY(devices.Save());
        CDevices after;
        QVERIFY(after.Load());
        QCOMPARE(after.Count(), 10);
        QVERIFY(!after.FindByName("Config 0"));
        QCOMPARE(after.FindByName("Config 5")->Baud, 9600);
    }

    // A store that cannot be read is not an empty list: Load fails and names the file and the reason.
    void unreadableStore() {
        // A directory is created where the settings file should be, so the store can be neither
        // read nor written.
        QVERIFY(QDir().mkpath(settingsFile()));
        CDevices devices;
        addDevice(devices, "left over");
        // The failed Load still empties the list, and the following Save also fails and names the
        // file.
        QVERIFY(!devices.Load());
        QCOMPARE(devices.Count(), 0);
        QVERIFY2(devices.ErrorText().contains(settingsFile()), qPrintable(devices.ErrorText()));
        addDevice(devices, "New");
        QVERIFY(!devices.Save());
        QVERIFY(devices.ErrorText().contains(settingsFile()));
    }

    void nameRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("check");
        QTest::newRow("plain") << "Lab 2" << int(CDevices::NAME_OK);
        QTest::newRow("own name") << "Mine" << int(CDevices::NAME_OK);
        QTest::newRow("empty") << "" << int(CDevices::NAME_EMPTY);
        QTest::newRow("backslash") << "Lab\\2" << int(CDevices::NAME_SEPARATOR);
        QTest::newRow("slash") << "Lab/2" << int(CDevices::NAME_SEPARATOR);
        QTest::newRow("too long") << QString(256, 'x') << int(CDevices::NAME_TOO_LONG);
        QTest::newRow("longest") << QString(255, 'x') << int(CDevices::NAME_OK);
        QTest::newRow("taken") << "Lab" << int(CDevices::NAME_IN_USE);
        QTest::newRow("taken in other capitals") << "LAB" << int(CDevices::NAME_IN_USE);
    }
    void nameRules() {
        QFETCH(QString, name);
        QFETCH(int, check);
        CDevices devices;
        addDevice(devices, "Lab", 1);
        CDevice& mine = addDevice(devices, "Mine", 2);
        // CheckName is given the record being named, so the record's own name "Mine" is accepted.
        // Names are limited to 255 characters, and a name is taken by another record even in other
        // capitals.
        QCOMPARE(int(devices.CheckName(name, &mine)), check);
        if (check == CDevices::NAME_OK) return;
        // A list holding such a name is not saved, and what was stored stays.
        QVERIFY(devices.Save());
        mine.DisplayName = name;
        QVERIFY(!devices.Save());
        QCOMPARE(storedNames(), (QStringList{"Lab", "Mine"}));
    }

    // Two records share ID 2. Remove(2) takes out only one of them, B, so C is still found by that
    // ID, and removing the absent ID 9 changes nothing.
    void removeAndFind() {
        CDevices devices;
        addDevice(devices, "A", 1);
        addDevice(devices, "B", 2);
        addDevice(devices, "C", 2);
        devices.Remove(9);
        QCOMPARE(devices.Count(), 3);
        devices.Remove(2);
        QCOMPARE(devices.Count(), 2);
        QCOMPARE(devices.Devices(2)->DisplayName, QStringLiteral("C"));
        devices.Clear();
        QCOMPARE(devices.Count(), 0);
    }

    void handOverToDriver_data() {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<float>("stopBits");
        QTest::addColumn<QVariant>("comPort");
        QTest::addColumn<int>("comStopBits");
        QTest::newRow("numbered port") << "" << 1.0f << QVariant(3) << 1;
        QTest::newRow("device path wins") << "/dev/ttyS1" << 1.5f << QVariant("/dev/ttyS1") << 2;
        QTest::newRow("two stop bits") << "" << 2.0f << QVariant(3) << 2;
    }
    void handOverToDriver() {
        QFETCH(QString, portName);
        QFETCH(float, stopBits);
        QFETCH(QVariant, comPort);
        QFETCH(int, comStopBits);
        // The port and the driver share one virtual clock, so timeouts pass without real waiting.
        auto clock = std::make_shared<VirtualClock>();
        auto port = std::make_shared<FakeSerialPort>(clock);
        CDriver driver(port, clock);
        CDevice device;
        device.Port = 3;
        device.PortName = portName;
        device.Baud = 9600;
        device.Parity = 1;
        device.DataBits = 7;
        device.StopBits = stopBits;
        device.Protocol = 2;
        device.Termination = 10;
        device.ReadTimeout = 777;
        device.ApplyTo(driver);
        QCOMPARE(driver.ComPort(), comPort);
        QCOMPARE(driver.ComBaud(), 9600);
        QCOMPARE(driver.ComParity(), 1);
        QCOMPARE(driver.ComDataBits(), 7);
        QCOMPARE(driver.ComStopBits(), comStopBits);
        QCOMPARE(driver.ComHandshaking(), 2);
        QCOMPARE(driver.ComTermination(), 10);
        QCOMPARE(driver.ComReadTimeOut(), 777);
        // The port receives baud, parity, data bits and stop bits as one string. Parity 1 appears
        // as "e", and stop bits of 1.5 are handed over as 2.
        QCOMPARE(port->settings(), QStringLiteral("9600,e,7,%1").arg(comStopBits));
    }

private:
    SettingsFolder mSettings;
};

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
