// The shell's dialogs as the operator sees them, on the offscreen platform with a scripted presenter
// and a temporary settings folder: configurations, options, monitor, splash and about box.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "CAppConfig.h"
#include "CDevices.h"
#include "CInstalledModules.h"
#include "CRegistry.h"
#include "CTracer.h"
#include "ClassFactory.h"
#include "FileSizeLimit.h"
#include "Language.h"
#include "ModuleRegistration.h"
#include "ScriptedMessagePresenter.h"
#include "SettingsFolder.h"
#include "ShellLanguage.h"
#include "ShellVersion.h"
#include "SplashPlacement.h"
#include "VirtualClock.h"
#include "frmAbout.h"
#include "frmDeviceConfig.h"
#include "frmMonitor.h"
#include "frmOptions.h"
#include "frmSplash.h"

namespace {

// Reads the configuration names straight from the registry branch under the base path rather than
// through CDevices, so the tests see what was really written; sorting makes the comparison
// independent of enumeration order.
QStringList storedNames() {
    CRegistry registry;
    registry.setBasePath(CAppConfig::GetBasePath() + QStringLiteral("\\DeviceConfig"));
    QStringList names;
    registry.GetSubKeys({}, names);
    names.sort();
    return names;
}

// Loads the existing configurations before adding one so that Save writes them all back, not just
// the new entry. QVERIFY inside this void helper returns only from the helper, so a failed save
// does not stop the calling test by itself.
void store(const QString& name, qint32 baud) {
    CDevices devices;
    devices.Load();
    CDevice& device = devices.Add();
    device = CDevice::WithDefaults();
    device.ID = -1;
    device.DisplayName = name;
    device.Baud = baud;
    QVERIFY(devices.Save());
}

// Returns a copy of the named configuration, or a default-constructed CDevice when the name is not
// found, so a missing entry shows up as mismatched fields instead of a null dereference.
CDevice stored(const QString& name) {
    CDevices devices;
    devices.Load();
    const CDevice* device = devices.FindByName(name);
    return device ? *device : CDevice();
}

// No two captions of a window share a mnemonic.
void verifyMnemonics(QWidget* window) {
    // Mnemonic keys seen so far in this window; findChildren also returns hidden widgets, so their
    // captions count too.
    QStringList keys;
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        QString caption;
        // QLabel, QAbstractButton and QGroupBox are separate branches, so at most one cast
        // matches; any other widget keeps an empty caption, has no mnemonic and is skipped below.
        if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) caption = frame->title();
        // QKeySequence::mnemonic yields the Alt shortcut of the letter after '&', for example
        // Alt+A for "&Add...", and an empty sequence when the caption has no mnemonic.
        const QString key = QKeySequence::mnemonic(caption).toString();
        if (key.isEmpty()) continue;
        // The failure message is the caption that repeats an earlier key, which points straight at
        // the clashing control.
        QVERIFY2(!keys.contains(key), qPrintable(caption));
        keys << key;
    }
}

// Every control the keyboard reaches has a name a screen reader can say.
void verifyNamed(QWidget* window) {
    // The mnemonic check runs first, so every caller of verifyNamed also gets it.
    verifyMnemonics(window);
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // isVisibleTo is relative to the window, so the check works before the dialog is shown;
        // controls that take no focus or are hidden are not reached by the keyboard and are
        // exempt.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(window)) continue;
        // The line edit inside an editable combo box is skipped because the combo box itself
        // carries the accessible name.
        if (qobject_cast<QLineEdit*>(widget) && qobject_cast<QComboBox*>(widget->parentWidget())) continue;
        // Viewports of list and tree views are skipped; the scroll area above them is itself
        // checked.
        if (widget->parentWidget() && widget->parentWidget()->inherits("QAbstractScrollArea")) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        // On failure the class name is reported, because unnamed controls have no caption to
        // print.
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(widget->metaObject()->className()));
    }
}

// Collects column-0 text of direct children only, in tree order; grandchildren are not included.
QStringList treeTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

}  // namespace

// QTest runs init before and cleanup after each slot, and once per row for the slots with a _data
// function.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // A new settings folder for every test keeps configurations stored by one test out of the
        // next.
        QVERIFY(mSettings.renew());
        // Several tests switch the language, so it is reset here rather than left to the previous
        // test.
        SetLanguage(LNG_ENGLISH);
    }
    void cleanup() { mSettings.release(); }

    // A fresh installation: no configurations, the editing controls off and only Add usable.
    void freshInstallation() {
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage device configurations"));
        QCOMPARE(dialog.lstConfigurations->count(), 0);
        QVERIFY(!dialog.fraGeneral->isEnabled());
        QVERIFY(!dialog.fraCommunication->isEnabled());
        QVERIFY(!dialog.txtName->isEnabled());
        QVERIFY(!dialog.cmdDelete->isEnabled());
        QVERIFY(dialog.cmdAdd->isEnabled());
        // The port list shows "COM1:" first, and index 3 carries 4 as data, so each item's data is
        // its index plus one.
        QCOMPARE(dialog.cboPort->itemText(0), QStringLiteral("COM1:"));
        QCOMPARE(dialog.cboPort->itemData(3).toInt(), 4);
        // The timeout field starts at 5000 before any configuration exists.
        QCOMPARE(dialog.txtTimeout->text(), QStringLiteral("5000"));
        QCOMPARE(dialog.cmdAdd->text(), QStringLiteral("&Add..."));
        verifyNamed(&dialog);
    }

    // Mnemonics and names hold in every language the shell speaks.
    void keyboardInEveryLanguage_data() {
        // One row per language; each row repeats the whole check after SetLanguage.
        QTest::addColumn<qint32>("language");
        QTest::newRow("de") << qint32(LNG_GERMAN);
        QTest::newRow("en") << qint32(LNG_ENGLISH);
        QTest::newRow("fr") << qint32(LNG_FRENCH);
        QTest::newRow("it") << qint32(LNG_ITALIAN);
    }
    void keyboardInEveryLanguage() {
        QFETCH(qint32, language);
        SetLanguage(language);
        // A stored configuration lets the dialog open on a selected entry rather than the empty
        // state checked in freshInstallation.
        store(QStringLiteral("Lab"), 19200);
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig config(devices, presenter);
        verifyNamed(&config);
        frmOptions options;
        verifyNamed(&options);
        CInstalledModules none;
        // An empty module set and vendor 0 are enough to build the about box for the naming
        // checks.
        frmAbout about(none, 0);
        verifyNamed(&about);
    }

    // The tab key walks the dialog from the list through the settings to the buttons.
    void tabOrder() {
        store(QStringLiteral("Lab"), 19200);
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        const QList<QWidget*> expected = {dialog.lstConfigurations,
                                          dialog.cmdAdd,
                                          dialog.cmdDelete,
                                          dialog.txtName,
                                          dialog.cboPort,
                                          dialog.cboBaud,
                                          dialog.cboParity,
                                          dialog.cboDataBits,
                                          dialog.cboStopBits,
                                          dialog.cboProtocol,
                                          dialog.cboTermination,
                                          dialog.txtTimeout,
                                          dialog.cmdOK,
                                          dialog.cmdCancel};
        QList<QWidget*> walked;
        // Follows the focus chain, which is circular, from the list until it returns to the list.
        QWidget* widget = dialog.lstConfigurations;
        do {
            // Only widgets that take tab focus and appear in the expected list are recorded, so
            // labels and inner children such as a combo box's line edit do not disturb the order
            // being compared.
            if (widget->focusPolicy() & Qt::TabFocus && expected.contains(widget)) walked << widget;
            widget = widget->nextInFocusChain();
        } while (widget != dialog.lstConfigurations);
        QCOMPARE(walked, expected);
    }

    // Add, a new name, OK: the configuration is stored under the new name only.
    void addRenameOk() {
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        // Shown so that mouse clicks reach the buttons and the focus check below has a real focus
        // widget.
        dialog.show();
        QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
        QVERIFY(dialog.txtName->isEnabled());
        QCOMPARE(dialog.txtName->text(), QStringLiteral("New configuration"));
        // The default name comes selected and focused, so typing replaces it: keyClicks "Bench"
        // leaves exactly "Bench", and the list entry follows as it is typed.
        QCOMPARE(dialog.txtName->selectedText(), QStringLiteral("New configuration"));
        QCOMPARE(dialog.focusWidget(), dialog.txtName);
        QTest::keyClicks(dialog.txtName, QStringLiteral("Bench"));
        QCOMPARE(dialog.lstConfigurations->currentItem()->text(), QStringLiteral("Bench"));
        dialog.cboBaud->setCurrentText(QStringLiteral("9600"));
        dialog.cboStopBits->setCurrentText(QStringLiteral("1.5"));
        // The port combo box is editable, so a device path can be typed in place of a numbered
        // port.
        dialog.cboPort->setEditText(QStringLiteral("/dev/ttyLumora"));
        // The expectation below records that "750 ms" is stored as 750, the leading number of the
        // text.
        dialog.txtTimeout->setText(QStringLiteral("750 ms"));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // A successful OK shows no message at all.
        QCOMPARE(presenter.shown.size(), 0);
        QCOMPARE(storedNames(), QStringList({"Bench"}));
        const CDevice bench = stored(QStringLiteral("Bench"));
        QCOMPARE(bench.Baud, 9600);
        // The expectation records that the 1.5 choice is stored as 2.0.
        QCOMPARE(bench.StopBits, 2.0f);
        QCOMPARE(bench.PortName, QStringLiteral("/dev/ttyLumora"));
        QCOMPARE(bench.ReadTimeout, 750);
        // The dialog edits the caller's CDevices, so the added entry is still there after the
        // dialog closes.
        QCOMPARE(devices.Count(), 1);
    }

    // Renaming a stored configuration leaves no key of the old name; reopened, it shows "2" stop bits
    // and its typed device path.
    void renameStored() {
        // The inner block destroys the first dialog before the store is read again by a second
        // one.
        store(QStringLiteral("Old"), 19200);
        {
            CDevices devices;
            ScriptedMessagePresenter presenter;
            frmDeviceConfig dialog(devices, presenter);
            dialog.show();
            QCOMPARE(dialog.lstConfigurations->currentRow(), 0);
            QCOMPARE(dialog.txtName->text(), QStringLiteral("Old"));
            dialog.txtName->setText(QStringLiteral("New"));
            dialog.cboStopBits->setCurrentText(QStringLiteral("1.5"));
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
            // After the rename only the new key exists; no key of the old name remains.
            QCOMPARE(storedNames(), QStringList({"New"}));
        }
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        QCOMPARE(dialog.cboStopBits->currentText(), QStringLiteral("2"));
        QCOMPARE(dialog.cboPort->currentText(), QStringLiteral("COM1:"));
    }

    // A configuration on a device path shows the path; picking a numbered port from the list replaces it.
    void portPathToNumber() {
        {
            // Written directly rather than through store, to set a device path in PortName.
            CDevices devices;
            CDevice& device = devices.Add();
            device = CDevice::WithDefaults();
            device.DisplayName = QStringLiteral("Virtual");
            device.PortName = QStringLiteral("/dev/pts/7");
            QVERIFY(devices.Save());
        }
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        dialog.show();
        QCOMPARE(dialog.cboPort->currentText(), QStringLiteral("/dev/pts/7"));
        // Choosing index 0 picks the numbered port "COM1:" over the typed path.
        dialog.cboPort->setCurrentIndex(0);
        QCOMPARE(dialog.cboPort->currentText(), QStringLiteral("COM1:"));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        const CDevice virtualPort = stored(QStringLiteral("Virtual"));
        // Stored as port number 1 with PortName emptied, so the path does not come back on
        // reopening.
        QCOMPARE(int(virtualPort.Port), 1);
        QCOMPARE(virtualPort.PortName, QString());
    }

    // Cancel, Escape and the close box drop every change, in the store and in memory.
    void closingDrops_data() {
        // Each row closes the dialog in a different way; all three must behave as a reject.
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void closingDrops() {
        QFETCH(QString, how);
        store(QStringLiteral("Lab"), 19200);
        // Snapshot of the user settings file after storing, compared byte for byte at the end.
        const QByteArray before = SettingsFolder::contents(SettingsFolder::userFile());
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        dialog.show();
        // Changes land in the shared CDevices at once: Lab's baud is 9600 and Add gives a second
        // entry before any close.
        dialog.cboBaud->setCurrentText(QStringLiteral("9600"));
        QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
        QCOMPARE(devices.Count(), 2);
        QCOMPARE(devices.begin()->Baud, 9600);
        if (how == QLatin1String("cancel")) QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
        if (how == QLatin1String("escape")) QTest::keyClick(&dialog, Qt::Key_Escape);
        // close() sends a close event, which the dialog must treat like Cancel.
        if (how == QLatin1String("close")) dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The file is unchanged and memory is rolled back to one entry with its original 19200
        // baud.
        QCOMPARE(SettingsFolder::contents(SettingsFolder::userFile()), before);
        QCOMPARE(devices.Count(), 1);
        QCOMPARE(devices.begin()->Baud, 19200);
    }

    // A name the store cannot take is refused through the presenter; the dialog stays open on it.
    void refusedName() {
        store(QStringLiteral("Lab"), 19200);
        const QByteArray before = SettingsFolder::contents(SettingsFolder::userFile());
        CDevices devices;
        // The presenter holds one scripted Ok answer; unscripted counts messages shown beyond the
        // script.
        ScriptedMessagePresenter presenter({MessageAnswer::Ok});
        frmDeviceConfig dialog(devices, presenter);
        dialog.show();
        QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
        // "lab" differs from the stored "Lab" only in case, and the expectation below shows the
        // clash is still found and reported under the stored spelling.
        dialog.txtName->setText(QStringLiteral("lab"));
        // Row 0 is selected before OK, so the refusal does not depend on the new entry being
        // current.
        dialog.lstConfigurations->setCurrentRow(0);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(presenter.shown.size(), 1);
        // The message is identified by its number as well as by its text and title.
        QCOMPARE(presenter.shown[0].number, 745);
        QCOMPARE(presenter.shown[0].text,
                 QStringLiteral(
                     "Two configurations are named \"Lab\". Each configuration needs a name of its own."));
        QCOMPARE(presenter.shown[0].title, QStringLiteral("Manage device configurations"));
        QCOMPARE(presenter.unscripted, 0);
        // A refused OK writes nothing to the settings file.
        QCOMPARE(SettingsFolder::contents(SettingsFolder::userFile()), before);
        // The operator mends the name and OK stores both.
        dialog.lstConfigurations->setCurrentRow(1);
        dialog.txtName->setText(QStringLiteral("Field"));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(storedNames(), QStringList({"Field", "Lab"}));
    }

    // A store that cannot be written: the reason is shown, nothing is stored, and the dialog stays open.
    void fullDisk() {
        store(QStringLiteral("Lab"), 19200);
        const QByteArray before = SettingsFolder::contents(SettingsFolder::userFile());
        CDevices devices;
        ScriptedMessagePresenter presenter({MessageAnswer::Ok});
        frmDeviceConfig dialog(devices, presenter);
        dialog.show();
        QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
        {
            // The limit, half the current file size, is held only around the first OK; its scope
            // ends before the second OK. Where it cannot be set the test is skipped rather than
            // failed.
            FileSizeLimit full(before.size() / 2);
            if (!full.active()) QSKIP("the file size limit cannot be set here");
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].number, 746);
        QVERIFY(
            presenter.shown[0].text.startsWith(QStringLiteral("The configurations could not be saved.\r\n")));
        QCOMPARE(SettingsFolder::contents(SettingsFolder::userFile()), before);
        // Same dialog state, now without the limit: OK succeeds and both entries are stored.
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(storedNames(), QStringList({"Lab", "New configuration"}));
    }

    // Delete without a question; the first remaining one is shown, or the controls go off.
    void deleteAll() {
        // Two entries, A and B, so that deleting one leaves another to display.
        store(QStringLiteral("A"), 9600);
        store(QStringLiteral("B"), 2400);
        CDevices devices;
        ScriptedMessagePresenter presenter;
        frmDeviceConfig dialog(devices, presenter);
        dialog.show();
        // The name of row 1 is remembered to show that, after deletion, a different entry is
        // displayed.
        dialog.lstConfigurations->setCurrentRow(1);
        const QString second = dialog.txtName->text();
        QTest::mouseClick(dialog.cmdDelete, Qt::LeftButton);
        QCOMPARE(dialog.lstConfigurations->count(), 1);
        QCOMPARE(dialog.lstConfigurations->currentRow(), 0);
        QVERIFY(dialog.txtName->text() != second);
        // Delete stays enabled while one entry remains; after the last is gone it and the settings
        // frames turn off.
        QVERIFY(dialog.cmdDelete->isEnabled());
        QTest::mouseClick(dialog.cmdDelete, Qt::LeftButton);
        QCOMPARE(dialog.lstConfigurations->count(), 0);
        QVERIFY(!dialog.fraCommunication->isEnabled());
        QVERIFY(!dialog.cmdDelete->isEnabled());
        // Neither deletion asked a question through the presenter.
        QCOMPARE(presenter.shown.size(), 0);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        // OK after deleting everything writes an empty set of configurations.
        QCOMPARE(storedNames(), QStringList());
    }

    // Index 2 is selected in both rows: OK must make French current, while Cancel must leave
    // German unchanged.
    void options_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint32>("language");
        QTest::newRow("ok") << true << qint32(LNG_FRENCH);
        QTest::newRow("cancel") << false << qint32(LNG_GERMAN);
    }
    void options() {
        QFETCH(bool, ok);
        QFETCH(qint32, language);
        // The language is set before constructing the dialog, so its texts come out in German.
        SetLanguage(LNG_GERMAN);
        frmOptions dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Optionen"));
        QCOMPARE(dialog.cboLanguage->count(), 4);
        QCOMPARE(dialog.cboLanguage->currentText(), QStringLiteral("Deutsch"));
        // Each language item carries its language code as data; index 3 is Italian.
        QCOMPARE(dialog.cboLanguage->itemData(3).toInt(), int(LNG_ITALIAN));
        verifyNamed(&dialog);
        dialog.show();
        dialog.cboLanguage->setCurrentIndex(2);
        QTest::mouseClick(ok ? dialog.cmdOK : dialog.cmdCancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(GetLanguage(), language);
    }

    void monitor() {
        // The temporary folder holds the log; the fixed clock makes every trace line start with
        // 09:05:03.
        QTemporaryDir folder;
        CTracer tracer(folder.path(), folder.path(),
                       [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 5, 3)); });
        frmMonitor window(tracer);
        // The title is "Monitor", an em dash, then the log file path, which ends in monitor.log.
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Monitor \u2014 ")));
        QVERIFY(window.windowTitle().endsWith(QStringLiteral("monitor.log")));
        window.show();
        // Columns line up: every character is as wide as any other.
        const QFontMetrics metrics(window.lstMonitor->font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
                 metrics.horizontalAdvance(QStringLiteral("WWWW")));

        // Copy on an empty list puts empty text on the clipboard.
        window.Copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        tracer.TraceSend(QStringLiteral("XY"));
        tracer.TraceReceive(QStringLiteral("OK"));
        // Each trace call adds one line and the current row follows the newest, so row 1 after two
        // lines.
        QCOMPARE(window.lstMonitor->count(), 2);
        QCOMPARE(window.lstMonitor->currentRow(), 1);
        // Line format: time, three spaces, CMD: for sent or RSP: for received, two spaces, then
        // the text.
        QCOMPARE(window.lstMonitor->item(0)->text(), QStringLiteral("09:05:03   CMD:  XY"));
        // Ctrl+C on the list copies as the menu does.
        QGuiApplication::clipboard()->clear();
        window.lstMonitor->setFocus();
        QTest::keyClick(window.lstMonitor, Qt::Key_C, Qt::ControlModifier);
        // Although row 1 is current, both lines are copied, each ended by CRLF including the last.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("09:05:03   CMD:  XY\r\n09:05:03   RSP:  OK\r\n"));

        // Clear empties the list; the log file keeps its lines, as the count below shows.
        window.mnuClear->trigger();
        QCOMPARE(window.lstMonitor->count(), 0);
        // Closed while tracing goes on: hidden, and the lines are there when it is shown again.
        window.close();
        QVERIFY(!window.isVisible());
        // A line added while the window is hidden is still in the list once ShowMonitor shows it
        // again.
        tracer.AddLine();
        window.ShowMonitor();
        QVERIFY(window.isVisible());
        QCOMPARE(window.lstMonitor->count(), 1);
        QFile log(tracer.LogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Three CRLFs: the two traced lines plus the added one, none of them removed by Clear.
        QCOMPARE(log.readAll().count("\r\n"), 3);
    }

    void monitorMenu() {
        QTemporaryDir folder;
        // No clock is passed here; this test only checks the menu and position, not timestamps.
        CTracer tracer(folder.path(), folder.path());
        frmMonitor window(tracer);
        QStringList entries;
        for (const QAction* action : window.mnuMonitor->actions()) entries << action->text();
        QCOMPARE(entries, QStringList({"&Copy", "&Clear"}));
        // At the screen's corner, and the menu opens from the keyboard too.
        QCOMPARE(window.pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        window.show();
        // The platform turns the context-menu key into this event (the offscreen one has no such key).
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(4, 4),
                              window.lstMonitor->mapToGlobal(QPoint(4, 4)));
        // A context-menu event with the Keyboard reason must open the same menu a mouse click
        // would.
        QApplication::sendEvent(window.lstMonitor, &key);
        QVERIFY(window.mnuMonitor->isVisible());
        // Closed so the popup does not outlive the window.
        window.mnuMonitor->close();
    }

    void aboutTree() {
        // Registers four modules of which, by the expectations below, Drivers shows one and
        // Add-Ins two.
        ModuleRegistration::add(QStringLiteral("A"), 1, QStringLiteral("HRV2100.CDriver"));
        ModuleRegistration::add(QStringLiteral("B"), 2, QStringLiteral("LumoraTestGood.AddIn"));
        ModuleRegistration::add(QStringLiteral("C"), 2, QStringLiteral("LumoraMissing.AddIn"));
        ModuleRegistration::add(QStringLiteral("D"), 3, QStringLiteral("LumoraTestFlash.AddIn"));
        // The factory searches only the test plugin folder given to the build through
        // LUMORA_TEST_PLUGIN_DIR.
        ClassFactory factory({QStringLiteral(LUMORA_TEST_PLUGIN_DIR)});
        CInstalledModules modules;
        QVERIFY(modules.Load(factory, LNG_ENGLISH));
        frmAbout dialog(modules, 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Lumora Tools"));
        QCOMPARE(dialog.lblHeading->text(), QStringLiteral("&Version Information"));
        QCOMPARE(dialog.lblCompany->text(), QStringLiteral("Kavell GmbH"));
        QCOMPARE(dialog.cmdClose->text(), QStringLiteral("&Close"));
        QTreeWidget* tree = dialog.tvwVersions;
        // Three branches in a fixed order, each bold and expanded without a click.
        QCOMPARE(tree->topLevelItemCount(), 3);
        const QStringList headings = {"Application", "Drivers", "Add-Ins"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tree->topLevelItem(i)->text(0), headings.at(i));
            QVERIFY(tree->topLevelItem(i)->font(0).bold());
            QVERIFY(tree->topLevelItem(i)->isExpanded());
        }
        // The application entry is the product title, " v" and the dotted shell version.
        QCOMPARE(treeTexts(tree->topLevelItem(0)), QStringList({"Lumora Tools v" + ShellVersion().dotted()}));
        QCOMPARE(treeTexts(tree->topLevelItem(1)).size(), 1);
        // Entries are name, " v", version; one entry has an empty name and an empty version and so
        // shows only " v".
        QCOMPARE(treeTexts(tree->topLevelItem(2)), QStringList({"Good add-in v1.4", " v"}));
        verifyNamed(&dialog);
        dialog.show();
        // Escape closes the about box as the Close button would.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    // Vendors 0 and 7 give the same brand and 1 gives the other, so every vendor except 1 falls
    // back to the first brand.
    void brand_data() {
        QTest::addColumn<qint32>("vendor");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("legal");
        QTest::newRow("maker") << 0 << "Kavell GmbH"
                               << "© Kavell GmbH. All rights reserved.";
        QTest::newRow("second brand") << 1 << "Quillon"
                                      << "© Quillon. All rights reserved.";
        QTest::newRow("any other") << 7 << "Kavell GmbH"
                                   << "© Kavell GmbH. All rights reserved.";
    }
    void brand() {
        QFETCH(qint32, vendor);
        QFETCH(QString, company);
        QFETCH(QString, legal);
        VirtualClock clock;
        frmSplash splash(vendor, clock);
        QCOMPARE(splash.lblCompany->text(), company);
        QCOMPARE(splash.lblLegal->text(), legal);
        QCOMPARE(splash.lblTitle->text(), QStringLiteral("Lumora Tools"));
        const AppVersion version = ShellVersion();
        // The version label is built from Major.Minor, with Revision shown as the build.
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version %1.%2 (Build %3)")
                                                .arg(version.Major)
                                                .arg(version.Minor)
                                                .arg(version.Revision));
        CInstalledModules none;
        // The about box takes the same vendor and must show the same company and legal lines as
        // the splash.
        frmAbout about(none, vendor);
        QCOMPARE(about.lblCompany->text(), company);
        QCOMPARE(about.lblLegal->text(), legal);
    }

    // The splash window goes once its minimum time has passed and the start sequence is done, in either
    // order.
    void splashHides_data() {
        // permitFirst true means the start sequence reports done before the minimum time has
        // passed.
        QTest::addColumn<bool>("permitFirst");
        QTest::newRow("time first") << false;
        QTest::newRow("start done first") << true;
    }
    void splashHides() {
        QFETCH(bool, permitFirst);
        VirtualClock clock;
        QWidget owner;
        // A shown owner gives ShowDialog a window to place itself against.
        owner.setGeometry(100, 100, 400, 300);
        owner.show();
        frmSplash splash(0, clock);
        QVERIFY((splash.windowFlags() & Qt::FramelessWindowHint) != 0);
        // The first ShowDialog succeeds; by the ticks below, 3 means a minimum of 3000 ms on the
        // virtual clock.
        QVERIFY(splash.ShowDialog(&owner, 3));
        QVERIFY(splash.IsShowing());
        QVERIFY(splash.isVisible());
        // Showing has pumped events through the virtual clock at least once.
        QVERIFY(clock.pumps > 0);
        // A second ShowDialog while the splash is up is refused.
        QVERIFY(!splash.ShowDialog(&owner, 3));
        if (permitFirst) splash.InitalizeHideDialog();
        // At 2999 ms the minimum is not reached, so the splash stays in either row.
        clock.advance(2999);
        splash.TimerTick();
        QVERIFY(splash.isVisible());
        clock.advance(1);
        splash.TimerTick();
        // At 3000 ms the splash goes only if the start sequence was already reported done.
        QCOMPARE(splash.isVisible(), !permitFirst);
        if (!permitFirst) {
            // Another 60000 ms do not hide it without InitalizeHideDialog; after that, the next
            // tick hides it.
            clock.advance(60000);
            splash.TimerTick();
            QVERIFY(splash.isVisible());
            splash.InitalizeHideDialog();
            splash.TimerTick();
        }
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.IsShowing());
    }

    void splashPlacement_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("at");
        const QRect screen(0, 0, 1920, 1080);
        // Worked numbers for 600x300 on 1920x1080: screen centre is (1920-600)/2 = 660,
        // (1080-300)/2 = 390; the owner's top-left is added, so (100, 50) gives 760, 440.
        QTest::newRow("owner at the corner") << QRect(0, 0, 800, 600) << QPoint(660, 390);
        QTest::newRow("owner moved") << QRect(100, 50, 800, 600) << QPoint(760, 440);
        // 660+1500 and 390+900 would run off the screen, so the point is held to 1920-600 = 1320
        // and 1080-300 = 780.
        QTest::newRow("kept on the screen") << QRect(1500, 900, 400, 300) << QPoint(1320, 780);
        // An empty owner rectangle adds nothing, leaving the screen-centred point.
        QTest::newRow("no owner") << QRect() << QPoint(660, 390);
    }
    void splashPlacement() {
        QFETCH(QRect, owner);
        QFETCH(QPoint, at);
        QCOMPARE(SplashPlacement::TopLeft(owner, QSize(600, 300), QRect(0, 0, 1920, 1080)), at);
    }

private:
    // Renewed in init and released in cleanup around every test.
    SettingsFolder mSettings;
};

// QTEST_MAIN creates the application object, runs each private slot as a test and returns the
// failure count.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
