// The configuration dialog's decisions without its widgets: the lists, what a record shows, what the
// controls store, Add, Delete and the names OK refuses; and the mnemonics of the shell's dialogs.

#include <QTest>

#include "CAppConfig.h"
#include "CDevices.h"
#include "CRegistry.h"
#include "DeviceConfigForm.h"
#include "Language.h"
#include "SettingsFolder.h"

namespace {

using Form = DeviceConfigForm;

// Two system devices: one with a description, which is shown as "path (description)", and one
// without a description, which is shown as the bare path.
QList<Form::SystemPort> systemPorts() {
    return {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")},
            {QStringLiteral("/dev/ttyACM0"), {}}};
}

// indexOf returns the position in the field's choice list whose text matches, or -1 when no choice
// matches.
qint32 indexOf(const Form& form, Form::Field field, const QString& text) {
    const auto choices = form.Choices(field);
    for (qint32 i = 0; i < choices.size(); ++i)
        if (choices.at(i).Text == text) return i;
    return -1;
}

// storedNames reads the configuration names kept under DeviceConfig below the program's base path.
// It sorts them, so the order in which they were stored does not matter.
QStringList storedNames() {
    CRegistry registry;
    registry.setBasePath(CAppConfig::GetBasePath() + QStringLiteral("\\DeviceConfig"));
    QStringList names;
    registry.GetSubKeys({}, names);
    names.sort();
    return names;
}

}  // namespace

Q_DECLARE_METATYPE(Form::Field)

class TestDeviceConfigForm : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a renewed settings folder and releases it afterwards, so stored
    // configurations never carry over from one test to the next.
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    void choices_data() {
        QTest::addColumn<Form::Field>("field");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QVariantList>("values");
        // The four numbered ports carry their number, while system devices carry their path as a
        // string. The value's type therefore tells a numbered port from a device path.
        QTest::newRow("ports and the system's devices")
            << Form::PortField
            << QStringList{"COM1:",       "COM2:", "COM3:", "COM4:", "/dev/ttyUSB0 (FT232R USB UART)",
                           "/dev/ttyACM0"}
            << QVariantList{1, 2, 3, 4, "/dev/ttyUSB0", "/dev/ttyACM0"};
        // Parity and protocol carry their index in the list. Stop bits carry their text, and
        // termination carries the character code: 13 for CR and 10 for LF.
        QTest::newRow("parity") << Form::ParityField << QStringList{"None", "Even", "Odd", "Mark", "Space"}
                                << QVariantList{0, 1, 2, 3, 4};
        QTest::newRow("stop bits") << Form::StopBitsField << QStringList{"1", "1.5", "2"}
                                   << QVariantList{"1", "1.5", "2"};
        QTest::newRow("protocol") << Form::ProtocolField
                                  << QStringList{"None", "Software (XOn/XOff)", "Hardware", "Both", "Default"}
                                  << QVariantList{0, 1, 2, 3, 4};
        QTest::newRow("termination") << Form::TerminationField
                                     << QStringList{"Carriage Return (CR)", "Line Feed (LF)"}
                                     << QVariantList{13, 10};
    }
    void choices() {
        QFETCH(Form::Field, field);
        QFETCH(QStringList, texts);
        QFETCH(QVariantList, values);
        CDevices devices;
        const Form form(devices, LNG_ENGLISH, systemPorts());
        QStringList shownTexts;
        QVariantList carried;
        for (const Form::Choice& choice : form.Choices(field)) {
            shownTexts << choice.Text;
            carried << choice.Value;
        }
        QCOMPARE(shownTexts, texts);
        QCOMPARE(carried, values);
    }

    // The baud texts are the same in every language, while the parity names follow German. The
    // initial controls are COM1:, baud index 0 (110) and a timeout of "5000".
    void baudList() {
        CDevices devices;
        const Form form(devices, LNG_GERMAN);
        QStringList texts;
        for (const Form::Choice& choice : form.Choices(Form::BaudField)) texts << choice.Text;
        QCOMPARE(texts, QString("110 300 600 1200 2400 9600 14400 19200 28800 38400 56000 128000 256000")
                            .split(QLatin1Char(' ')));
        QCOMPARE(form.Choices(Form::ParityField).at(1).Text, QStringLiteral("Gerade"));
        const Form::Controls initial = form.Initial();
        QCOMPARE(initial.Port, QStringLiteral("COM1:"));
        QCOMPARE(initial.Baud, 0);
        QCOMPARE(initial.Timeout, QStringLiteral("5000"));
    }

    // LeadingNumber skips leading blanks and reads the number up to the first other character. It
    // rounds half to even (12.5 gives 12, 13.5 gives 14), returns 0 for no number or a negative
    // one, and caps at the qint32 maximum.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("number");
        QTest::newRow("digits") << "5000" << 5000;
        QTest::newRow("digits then letters") << "250ms" << 250;
        QTest::newRow("blank first") << "  42 s" << 42;
        QTest::newRow("letters only") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("fraction rounds") << "12.7" << 13;
        QTest::newRow("half to even") << "12.5" << 12;
        QTest::newRow("half to even, up") << "13.5" << 14;
        QTest::newRow("negative is none") << "-300" << 0;
        QTest::newRow("too big is the longest") << "99999999999" << std::numeric_limits<qint32>::max();
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(qint32, number);
        QCOMPARE(Form::LeadingNumber(text), number);
    }

    // The ID is minus the hundredths of a second since midnight. For example, 12:34:56.780 is
    // 45296.78 s, giving -4529678. When that ID is taken, the next lower free one is used: at
    // midnight 0 is taken, so -1 results.
    void newId_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QList<qint32>>("taken");
        QTest::addColumn<qint32>("id");
        QTest::newRow("ten o'clock") << QTime(10, 0) << QList<qint32>{0, 1} << -3600000;
        QTest::newRow("hundredths") << QTime(12, 34, 56, 780) << QList<qint32>{} << -4529678;
        QTest::newRow("half a hundredth to even") << QTime(0, 0, 1, 5) << QList<qint32>{} << -100;
        // At midnight the time gives 0, the first stored configuration's ID.
        QTest::newRow("midnight") << QTime(0, 0) << QList<qint32>{0, 1, 2} << -1;
        QTest::newRow("same hundredth twice")
            << QTime(10, 0) << QList<qint32>{-3600000, -3600001} << -3600002;
    }
    void newId() {
        QFETCH(QTime, now);
        QFETCH(QList<qint32>, taken);
        QFETCH(qint32, id);
        QCOMPARE(Form::NewID(now, taken), id);
    }

    // Text such as "COM7", in any case and with or without the colon, sets that port number and
    // clears the path. Any other text sets the path, trimmed, and keeps the number 9. Empty text,
    // COM0 and COM300 keep both fields unchanged.
    void portFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("portName");
        QTest::newRow("listed number") << "COM2:" << 2 << "";
        QTest::newRow("typed number") << "com7" << 7 << "";
        QTest::newRow("system device") << "/dev/ttyUSB0 (FT232R USB UART)" << 9 << "/dev/ttyUSB0";
        QTest::newRow("typed path") << " /dev/ttyLumora " << 9 << "/dev/ttyLumora";
        QTest::newRow("empty keeps") << "" << 9 << "/dev/old";
        QTest::newRow("no port 0") << "COM0:" << 9 << "/dev/old";
        QTest::newRow("no port 300") << "COM300" << 9 << "/dev/old";
    }
    void portFromText() {
        QFETCH(QString, text);
        QFETCH(int, port);
        QFETCH(QString, portName);
        CDevices devices;
        const Form form(devices, LNG_ENGLISH, systemPorts());
        CDevice before = CDevice::WithDefaults();
        before.Port = 9;
        before.PortName = QStringLiteral("/dev/old");
        Form::Controls controls = form.Show(before, form.Initial());
        controls.Port = text;
        const CDevice after = form.Apply(controls, before);
        QCOMPARE(int(after.Port), port);
        QCOMPARE(after.PortName, portName);
    }

    // A numbered port is shown as "COMn:" even beyond the four listed. A device path gets its
    // description only while the system reports that device.
    void portText_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("text");
        QTest::newRow("listed") << 3 << ""
                                << "COM3:";
        QTest::newRow("not listed") << 12 << ""
                                    << "COM12:";
        QTest::newRow("system device") << 1 << "/dev/ttyUSB0"
                                       << "/dev/ttyUSB0 (FT232R USB UART)";
        QTest::newRow("device not present") << 1 << "/dev/ttyGone"
                                            << "/dev/ttyGone";
    }
    void portText() {
        QFETCH(int, port);
        QFETCH(QString, portName);
        QFETCH(QString, text);
        CDevices devices;
        const Form form(devices, LNG_ENGLISH, systemPorts());
        CDevice device = CDevice::WithDefaults();
        device.Port = quint8(port);
        device.PortName = portName;
        QCOMPARE(form.PortText(device), text);
    }

    // What a stored record shows; a value without an entry keeps the list's selection.
    void show_data() {
        QTest::addColumn<qint32>("baud");
        QTest::addColumn<float>("stopBits");
        QTest::addColumn<qint32>("dataBits");
        QTest::addColumn<QString>("baudShown");
        QTest::addColumn<QString>("stopShown");
        QTest::addColumn<QString>("dataShown");
        QTest::newRow("all listed") << 9600 << 2.0f << 7 << "9600"
                                    << "2"
                                    << "7";
        QTest::newRow("one and a half") << 9600 << 1.5f << 8 << "9600"
                                        << "1.5"
                                        << "8";
        QTest::newRow("4800 not listed") << 4800 << 1.0f << 8 << "38400"
                                         << "1"
                                         << "8";
        QTest::newRow("3 data bits not listed") << 19200 << 1.0f << 3 << "19200"
                                                << "1"
                                                << "5";
    }
    // The previous controls are set to 38400 baud and 5 data bits. A stored value with no list
    // entry, such as 4800 baud or 3 data bits, therefore visibly leaves those selections in place.
    void show() {
        QFETCH(qint32, baud);
        QFETCH(float, stopBits);
        QFETCH(qint32, dataBits);
        QFETCH(QString, baudShown);
        QFETCH(QString, stopShown);
        QFETCH(QString, dataShown);
        CDevices devices;
        const Form form(devices, LNG_ENGLISH);
        Form::Controls before = form.Initial();
        before.Baud = indexOf(form, Form::BaudField, QStringLiteral("38400"));
        before.DataBits = indexOf(form, Form::DataBitsField, QStringLiteral("5"));
        CDevice device = CDevice::WithDefaults();
        device.Baud = baud;
        device.StopBits = stopBits;
        device.DataBits = quint8(dataBits);
        const Form::Controls shown = form.Show(device, before);
        QCOMPARE(form.Choices(Form::BaudField).at(shown.Baud).Text, baudShown);
        QCOMPARE(form.Choices(Form::StopBitsField).at(shown.StopBits).Text, stopShown);
        QCOMPARE(form.Choices(Form::DataBitsField).at(shown.DataBits).Text, dataShown);
    }

    // A stored baud rate of 4800 keeps the list's selection, and editing another field then stores the
    // rate the list shows; stop bits 1.5 come back as 2.
    void editStoresWhatIsShown() {
        {
            // The store is written in its own scope, so the form loads only what is actually
            // stored. Stored stop bits of 1.5 load back as the whole number 2.
            CDevices devices;
            CDevice& device = devices.Add();
            device = CDevice::WithDefaults();
            device.DisplayName = QStringLiteral("Lab");
            device.Baud = 4800;
            device.StopBits = 1.5f;
            QVERIFY(devices.Save());
        }
        CDevices devices;
        Form form(devices, LNG_ENGLISH);
        form.Load();
        QCOMPARE(form.Entries(), QList<Form::Entry>({{0, QStringLiteral("Lab")}}));
        // 4800 has no list entry, so the initial selection, index 0 (110), stays.
        Form::Controls shown = form.Select(0, form.Initial());
        QCOMPARE(form.Choices(Form::BaudField).at(shown.Baud).Text, QStringLiteral("110"));
        QCOMPARE(form.Choices(Form::StopBitsField).at(shown.StopBits).Text, QStringLiteral("2"));
        shown.Timeout = QStringLiteral("800 ms");
        // UpdateCurrentDevice writes every control back, so the baud rate the list shows (110)
        // replaces 4800. The timeout text "800 ms" becomes 800 through its leading number.
        form.UpdateCurrentDevice(shown);
        QCOMPARE(devices.Devices(0)->Baud, 110);
        QCOMPARE(devices.Devices(0)->ReadTimeout, 800);
    }

    // Before anything is added, editing is disabled. Add at 10:00 creates ID -3600000 with the
    // French default name, fills the controls from the defaults (COM1:, 19200 baud, 5000) and
    // makes the new record the current one.
    void addGivesDefaultsAndAName() {
        CDevices devices;
        Form form(devices, LNG_FRENCH);
        form.Load();
        QVERIFY(!form.EditingEnabled());
        Form::Controls shown;
        const Form::Entry first = form.Add(QTime(10, 0), &shown);
        QCOMPARE(first, (Form::Entry{-3600000, QStringLiteral("Nouvelle configuration")}));
        QCOMPARE(shown.Name, first.Name);
        QCOMPARE(shown.Port, QStringLiteral("COM1:"));
        QCOMPARE(form.Choices(Form::BaudField).at(shown.Baud).Text, QStringLiteral("19200"));
        QCOMPARE(shown.Timeout, QStringLiteral("5000"));
        QVERIFY(form.EditingEnabled());
        QCOMPARE(form.CurrentID(), first.ID);
        CDevice expected = CDevice::WithDefaults();
        expected.ID = first.ID;
        expected.DisplayName = first.Name;
        QVERIFY(devices.Devices(first.ID)->SameSettings(expected));
        // A second one in the same hundredth of a second: its own ID and its own name.
        const Form::Entry second = form.Add(QTime(10, 0), nullptr);
        QCOMPARE(second, (Form::Entry{-3600001, QStringLiteral("Nouvelle configuration (2)")}));
    }

    void deleteSelectsTheFirst() {
        CDevices devices;
        Form form(devices, LNG_ENGLISH);
        const qint32 a = form.Add(QTime(9, 0), nullptr).ID;
        const qint32 b = form.Add(QTime(9, 1), nullptr).ID;
        // Delete returns the first remaining ID for the caller to select but leaves the form with
        // no current record. Deleting the last record returns nullopt and disables editing.
        form.Select(b, form.Initial());
        QCOMPARE(form.Delete(), std::optional<qint32>(a));
        QVERIFY(!form.CurrentID());
        form.Select(a, form.Initial());
        QCOMPARE(form.Delete(), std::nullopt);
        QVERIFY(!form.EditingEnabled());
    }

    void saveRefuses_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint32>("text");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("refused");
        // Each row gives the names, the refusal's text number (0 for none), its argument, and the
        // index of the refused record (-1 for none).
        QTest::newRow("fine") << QStringList{"Lab", "Field"} << 0 << "" << -1;
        QTest::newRow("empty") << QStringList{"Lab", ""} << 742 << "" << 1;
        QTest::newRow("backslash") << QStringList{"Lab\\2"} << 743 << "Lab\\2" << 0;
        QTest::newRow("slash") << QStringList{"Lab", "a/b"} << 743 << "a/b" << 1;
        QTest::newRow("too long") << QStringList{QString(256, QLatin1Char('x'))} << 744
                                  << QString(256, QLatin1Char('x')) << 0;
        // Names that differ only in capitals count as the same. The refusal names the first record
        // and carries its name.
        QTest::newRow("twice, capitals ignored") << QStringList{"Lab", "LAB"} << 745 << "Lab" << 0;
    }
    void saveRefuses() {
        QFETCH(QStringList, names);
        QFETCH(qint32, text);
        QFETCH(QString, argument);
        QFETCH(int, refused);
        CDevices devices;
        Form form(devices, LNG_ENGLISH);
        QList<qint32> ids;
        for (const QString& name : names) {
            Form::Controls shown;
            // Each record is added one second later than the one before, which gives it its own
            // ID. The name is then typed over the default name.
            ids << form.Add(QTime(8, 0, ids.size()), &shown).ID;
            shown.Name = name;
            form.UpdateCurrentDevice(shown);
        }
        // On any refusal, Save stores none of the records.
        const auto refusal = form.Save();
        if (text == 0) {
            QVERIFY(!refusal);
            QCOMPARE(storedNames(), QStringList({"Field", "Lab"}));
            return;
        }
        QVERIFY(refusal);
        QCOMPARE(refusal->TextNumber, text);
        QCOMPARE(refusal->Argument, argument);
        QCOMPARE(refusal->ID, ids.at(refused));
        QCOMPARE(storedNames(), QStringList());
    }

private:
    SettingsFolder mSettings;
};

QTEST_GUILESS_MAIN(TestDeviceConfigForm)
#include "tst_deviceconfigform.moc"
