// The shell's main window as the operator meets it: started on a fresh settings folder, connected to the
// virtual instrument on a pseudo-terminal, with the tiny test add-ins in its module list; every message
// goes to a scripted presenter, and the browser is a list of addresses.

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>

#include "CAppConfig.h"
#include "CConnectionController.h"
#include "CDevices.h"
#include "CDriver.h"
#include "CInstalledModules.h"
#include "CMenu.h"
#include "CRegistry.h"
#include "CTracer.h"
#include "ClassFactory.h"
#include "ConnectionIndicator.h"
#include "ConnectionPanel.h"
#include "Devsim.h"
#include "FStr.h"
#include "Language.h"
#include "LumoraVersion.h"
#include "ModuleRegistration.h"
#include "ModuleTip.h"
#include "ScriptedMessagePresenter.h"
#include "SettingsFolder.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"
#include "SingleInstance.h"
#include "Twips.h"
#include "VirtualClock.h"
#include "WindowLayout.h"
#include "frmAbout.h"
#include "frmDeviceConfig.h"
#include "frmMain.h"
#include "frmMonitor.h"
#include "frmOptions.h"

namespace {

// Keeps the silent and no-firmware cases quick: every probe waits this long for a reply.
constexpr int kInitTimeoutMs = 200;
// The update page that install stores; updateAddress expects it at the start of the address handed
// to the browser.
const QString kWebsite = QStringLiteral("http://www.tessaly.example/lumora/update");
// The display name addConfiguration uses by default; opening checks that the toolbar list shows
// it.
const QString kConfigName = QStringLiteral("Virtual instrument");
// The short version of a beta firmware separates model and version by a sharp s.
const QString kBetaVersion = QStringLiteral("2630_\u00DF2.20");

// The installation: the driver and the two working test add-ins, and the update page.
void install() {
    // The registry hands the subkeys out in the order of their names.
    ModuleRegistration::add(QStringLiteral("A"), 1, ClassFactory::DriverClass());
    ModuleRegistration::add(QStringLiteral("B"), 2, QStringLiteral("LumoraTestGood.AddIn"));
    ModuleRegistration::add(QStringLiteral("C"), 2, QStringLiteral("LumoraTestFlash.AddIn"));
    // The update page is stored under the application's base path in the machine settings, beside
    // the module registrations made above.
    CRegistry registry;
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setBasePath(CAppConfig::GetBasePath());
    QVERIFY(registry.SaveString({}, QStringLiteral("WebsiteUpdate"), kWebsite));
}

// An interface configuration for the port, stored as the configuration dialog stores one.
void addConfiguration(const QString& portName, const QString& name = kConfigName) {
    // What is already stored is loaded first, so a second call adds a configuration rather than
    // replacing one, as the two-entry test relies on; a failed Save prints the devices' error
    // text.
    CDevices devices;
    QVERIFY(devices.Load());
    CDevice& device = devices.Add();
    // The new entry is overwritten with the defaults before its name and port are set.
    device = CDevice::WithDefaults();
    device.ID = -1;
    device.DisplayName = name;
    device.PortName = portName;
    QVERIFY2(devices.Save(), qPrintable(devices.ErrorText()));
}

// Looks up a shell text by number in the given language, so captions can be compared without
// writing them out.
QString shellText(qint32 language, int number) { return FStr(shellTexts(), language, number); }

// The test add-ins note each run in this application property, and init clears it before every
// test.
QStringList addInRuns() { return qApp->property("lumoraTestAddInRuns").toStringList(); }

// Acts on the next modal dialog as soon as it shows, from inside its own event loop.
void whenModal(std::function<void(QDialog*)> act) {
    // The timer is parented to the application and polls every 10 ms; while a menu command sits in
    // the dialog's exec, the dialog's nested event loop keeps firing it. It must be armed before
    // that command, because the command does not return until the dialog closes.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopping before act means a later tick cannot call act again while act is still running
        // or closing the dialog; until a modal dialog shows, the timer keeps polling.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// The pointer's shape of the moment: the hourglass, the ordinary pointer of a message, or none set.
int overrideCursor() { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1; }

// Hands every message to the script and notes the pointer it was shown with.
class CursorNotingPresenter final : public MessagePresenter {
public:
    explicit CursorNotingPresenter(MessagePresenter& inner) : mInner(inner) {}
    // The cursor is noted before the message is passed on, so it is the pointer in force while the
    // message is up; the scripted presenter still supplies the answer.
    MessageAnswer show(const Message& message) override {
        cursors << overrideCursor();
        return mInner.show(message);
    }
    QList<int> cursors;

private:
    MessagePresenter& mInner;
};

// One run of the shell's main window.
struct Shell {
    // The answers go to the scripted presenter, which hands them out in the order messages are
    // shown.
    explicit Shell(QList<MessageAnswer> answers = {}) : presenter(std::move(answers)) {}

    bool start(const QStringList& arguments = {}) {
        // The seams replace what the window would otherwise reach itself: the virtual clock, the
        // noting presenter, the test factory, a driver with the short probe timeout, the command
        // line, a browser that only records addresses, and a temporary folder for monitor files.
        frmMain::Seams seams;
        seams.clock = &clock;
        seams.presenter = &noting;
        seams.factory = &factory;
        // Each creation makes a fresh driver with the short timeout.
        seams.createDriver = [] {
            auto driver = std::make_unique<CDriver>();
            driver->setComInitializeTimeoOut(kInitTimeoutMs);
            return driver;
        };
        seams.arguments = arguments;
        seams.openUrl = [this](const QUrl& url) { urls << url.toString(); };
        seams.monitorProgramFolder = logFolder.path();
        seams.monitorDataFolder = logFolder.path();
        window = std::make_unique<frmMain>(std::move(seams));
        // Load comes before show, and start reports a failed load so that the test can QVERIFY it.
        if (!window->Load()) return false;
        window->show();
        return true;
    }

    CMenu& menu() const { return *window->menu(); }
    QStringList commands() const {
        QStringList enabled;
        // Each of the three connection commands is reported as its key followed by on or off, in
        // the fixed order the constants below use.
        for (const char* key : {"FileConnectionOpen", "FileConnectionClose", "FileSimulation"})
            enabled << QString::fromLatin1(key) + (menu().isEnabled(QLatin1String(key))
                                                       ? QStringLiteral(" on")
                                                       : QStringLiteral(" off"));
        return enabled;
    }
    // The text is trimmed because the label pads it with spaces, including the leading ones the
    // indicator sits over.
    QString statusText() const { return window->connectionPanel()->label()->text().trimmed(); }
    ConnectionIndicator& indicator() const { return *window->connectionPanel()->indicator(); }
    QStringList moduleCaptions() const {
        QStringList captions;
        for (int row = 0; row < window->modules()->count(); ++row)
            captions << window->modules()->item(row)->text();
        return captions;
    }
    QStringList messages() const {
        QStringList numbers;
        for (const Message& message : presenter.shown) numbers << QString::number(message.number);
        return numbers;
    }

    // Member order matters: noting holds a reference to presenter, which is declared before it,
    // and window is declared last, so it is destroyed first, while the clock, presenter and
    // factory its seams point at still exist.
    VirtualClock clock;
    ScriptedMessagePresenter presenter;
    CursorNotingPresenter noting{presenter};
    ClassFactory factory{{QStringLiteral(LUMORA_TEST_PLUGIN_DIR)}};
    QTemporaryDir logFolder;
    QStringList urls;
    std::unique_ptr<frmMain> window;
};

// The three command states: not connected with a configuration, connected, and no configuration at
// all, where every connection command is off.
const QStringList kNotConnected{"FileConnectionOpen on", "FileConnectionClose off", "FileSimulation on"};
const QStringList kConnected{"FileConnectionOpen off", "FileConnectionClose on", "FileSimulation off"};
const QStringList kNoConfiguration{"FileConnectionOpen off", "FileConnectionClose off", "FileSimulation off"};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Every test gets fresh settings, the installation, language 0 and no recorded add-in
        // runs.
        QVERIFY(mSettings.renew());
        install();
        SetLanguage(0);
        qApp->setProperty("lumoraTestAddInRuns", QVariant());
    }
    void cleanup() { mSettings.release(); }

    void freshStart();
    void statusBarPanels();
    void menuDescriptionCoversIndicator();
    void moduleList_data();
    void moduleList();
    void moduleTooltip();
    void opening_data();
    void opening();
    void configurationAddedAndConnecting();
    void deviceConfigListPicksConfiguration();
    void languageChange_data();
    void languageChange();
    void aboutTree();
    void configurationDialogClosesConnection_data();
    void configurationDialogClosesConnection();
    void launch_data();
    void launch();
    void monitor();
    void updateAddress_data();
    void updateAddress();
    void shutdownSavesLanguage();
    void moduleTip_data();
    void moduleTip();
    void layoutRule_data();
    void layoutRule();
    void twips_data();
    void twips();
    void singleInstance();
    void secondProgramEndsSilently_data();
    void secondProgramEndsSilently();

private:
    SettingsFolder mSettings;
};

// Nothing configured yet: the connection commands are off and the shell says it is not connected.
void TestMainWindow::freshStart() {
    Shell shell;
    QVERIFY(shell.start());
    QCOMPARE(shell.window->windowTitle(), QStringLiteral("Lumora Tools"));
    QCOMPARE(shell.commands(), kNoConfiguration);
    QCOMPARE(shell.statusText(), QStringLiteral("Not connected"));
    QCOMPARE(shell.window->connectionPanel()->label()->accessibleName(), QStringLiteral("Not connected"));
    QCOMPARE(shell.indicator().colour(), IndicatorColour::Red);
    QCOMPARE(ConnectionIndicator::paintColour(shell.indicator().colour()), QColor(Qt::red));
    QVERIFY(shell.indicator().isVisible());
    QCOMPARE(shell.indicator().accessibleName(), QStringLiteral("Not connected"));
    QCOMPARE(shell.menu().DeviceConfigList()->count(), 0);
    QCOMPARE(shell.presenter.shown.size(), 0);
    // Tracer and monitor exist only with the monitor switch, as the monitor test shows.
    QVERIFY(!shell.window->tracer());
    QVERIFY(!shell.window->monitor());
    // Keyboard focus starts in the module list, so Enter works at once, as one launch row relies
    // on.
    QCOMPARE(shell.window->focusWidget(), shell.window->modules());
    QCOMPARE(shell.window->modules()->accessibleName(), QStringLiteral("Add-Ins"));
}

// Four panels as normal widgets: the connection panel at least 2800 twips wide, date and time from
// the clock in the short formats, centred.
void TestMainWindow::statusBarPanels() {
    Shell shell;
    // The clock is set 50 seconds before midnight. After the start's one-second wait, the time
    // panel shows 23:59:11; advancing 60 seconds gives 00:00:11 on the next day, so the date panel
    // must change as well.
    shell.clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 10)));
    QVERIFY(shell.start());
    QStatusBar* bar = shell.window->statusBar();
    QCOMPARE(bar->objectName(), QStringLiteral("sbrMain"));
    const QLocale locale;
    // The start waits one second.
    QTRY_COMPARE(shell.window->datePanel()->text(),
                 locale.toString(QDate(2026, 12, 31), QLocale::ShortFormat));
    QCOMPARE(shell.window->timePanel()->text(), locale.toString(QTime(23, 59, 11), QLocale::ShortFormat));
    QCOMPARE(shell.window->datePanel()->alignment(), Qt::AlignCenter);
    QCOMPARE(shell.window->timePanel()->alignment(), Qt::AlignCenter);
    // The panels follow the clock, across midnight too.
    shell.clock.advance(60 * 1000);
    QTRY_COMPARE(shell.window->datePanel()->text(), locale.toString(QDate(2027, 1, 1), QLocale::ShortFormat));
    QCOMPARE(shell.window->timePanel()->text(), locale.toString(QTime(0, 0, 11), QLocale::ShortFormat));

    ConnectionPanel* panel = shell.window->connectionPanel();
    // 2800 twips is the panel's minimum width; at 96 dpi the twips test turns that into 187
    // pixels.
    QVERIFY(panel->width() >= TwipsToPixels(2800, panel->logicalDpiX()));
    // The label may not be squeezed below its size hint, so the whole status text fits.
    QVERIFY(panel->label()->width() >= panel->label()->sizeHint().width());
    // The indicator sits over the text's leading spaces, clear of its first letter.
    const int textStart = panel->label()->fontMetrics().horizontalAdvance(QStringLiteral("     "));
    QVERIFY(panel->indicator()->geometry().right() < textStart);
    QVERIFY(panel->indicator()->geometry().left() > 0);
    for (QLabel* dateTime : {shell.window->datePanel(), shell.window->timePanel()})
        QVERIFY(dateTime->width() >= dateTime->fontMetrics().horizontalAdvance(dateTime->text()));

    // A message over the bar covers all four.
    bar->showMessage(QStringLiteral("a command's description"));
    // QStatusBar hides its normal, non-permanent widgets while a temporary message shows, which is
    // why the panels are added as normal widgets.
    QVERIFY(!panel->isVisible());
    QVERIFY(!shell.window->timePanel()->isVisible());
    bar->clearMessage();
    QVERIFY(panel->isVisible());
}

void TestMainWindow::menuDescriptionCoversIndicator() {
    Shell shell;
    QVERIFY(shell.start());
    // The menu's description signal hides the indicator and clears the controller's indicatorShown
    // flag; isVisibleTo checks visibility relative to the window itself.
    emit shell.menu().ShowMenuDescription();
    QVERIFY(!shell.indicator().isVisibleTo(shell.window.get()));
    QVERIFY(!shell.window->controller()->State().indicatorShown);
    emit shell.menu().HideMenuDescription();
    QVERIFY(shell.indicator().isVisibleTo(shell.window.get()));
}

void TestMainWindow::moduleList_data() {
    QTest::addColumn<QStringList>("extra");  // "subkey:type:class" registered besides the installation
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("messages");  // "text title [args]"
    QTest::newRow("installed") << QStringList{} << QStringList{"Good add-in", "Flash add-in"}
                               << QStringList{};
    // Subkeys starting with Z sort after A to C, so the extra module comes after the installation
    // and its message is the only one.
    QTest::newRow("class not registered")
        << QStringList{"Zz:2:LumoraMissing.AddIn"} << QStringList{"Good add-in", "Flash add-in"}
        << QStringList{"406 405 [, LumoraMissing.AddIn]"};
    QTest::newRow("library does not load")
        << QStringList{"Zb:2:LumoraTestBroken.AddIn"} << QStringList{"Good add-in", "Flash add-in"}
        << QStringList{"406 405 [, LumoraTestBroken.AddIn]"};
    // A second type-1 driver adds neither an entry nor a message.
    QTest::newRow("another driver") << QStringList{"Zd:1:HRV2100.CDriver"}
                                    << QStringList{"Good add-in", "Flash add-in"} << QStringList{};
}

void TestMainWindow::moduleList() {
    QFETCH(QStringList, extra);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, messages);
    for (const QString& entry : extra) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // Each extra entry is split into subkey, type and class and registered before the shell
        // starts.
        ModuleRegistration::add(parts[0], parts[1].toInt(), parts[2]);
    }
    Shell shell;
    QVERIFY(shell.start());
    QCOMPARE(shell.moduleCaptions(), captions);
    QListWidget* list = shell.window->modules();
    QCOMPARE(list->viewMode(), QListView::IconMode);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // The accessible text of each item repeats its caption, so assistive tools read the same
        // name the operator sees.
        QCOMPARE(item->data(Qt::AccessibleTextRole).toString(), item->text());
        // Large icons, whatever the size of the add-in's picture (the flash add-in's is smaller).
        QCOMPARE(item->icon().actualSize(list->iconSize()), list->iconSize());
        // The image list holds the icon under "#" and the module's ID.
        QVERIFY(shell.window->moduleImages().contains(
            QStringLiteral("#%1").arg(item->data(Qt::UserRole).toInt())));
    }
    QStringList shown;
    for (const Message& message : shell.presenter.shown) {
        QCOMPARE(message.icon, MessageIcon::Critical);
        // Each shown message becomes its number plus 405 when its title is English text 405, or 0
        // otherwise, so a wrong title shows up as a mismatch.
        shown << QStringLiteral("%1 %2")
                     .arg(message.number)
                     .arg(message.title == shellText(LNG_ENGLISH, 405) ? 405 : 0);
        // The message text must name the class of the extra entry.
        QVERIFY2(message.text.contains(extra.value(0).section(QLatin1Char(':'), 2)),
                 qPrintable(message.text));
    }
    QStringList expected;
    // Only the first two fields of each expected line, text and title, are compared; the bracketed
    // arguments in the data are covered by the class-name check above.
    for (const QString& message : messages) expected << message.section(QLatin1Char(' '), 0, 1);
    QCOMPARE(shown, expected);
}

// Resting on an add-in's icon shows its description, from a fresh add-in object.
void TestMainWindow::moduleTooltip() {
    Shell shell;
    QVERIFY(shell.start());
    QListWidget* list = shell.window->modules();
    QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
    // The tool-tip event goes to the centre of the first item, with the global position mapped
    // from the viewport as a real hover would give it.
    const QRect rect = list->visualItemRect(list->item(0));
    QHelpEvent event(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list->viewport(), &event);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("Good add-in description")),
             qPrintable(QToolTip::text()));
    // Hiding the tip keeps it from lingering into the next test.
    QToolTip::hideText();
}

// Each answer of the instrument to the opening, and what the shell makes of it.
void TestMainWindow::opening_data() {
    QTest::addColumn<QStringList>("devsim");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<QStringList>("messages");  // "number: text"
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("connected");

    // The serial the virtual instrument reports by default, which the monitor test also finds in
    // the log.
    const QString serial = QStringLiteral("Connected to 352100101");
    QTest::newRow("current firmware") << QStringList{} << false << QStringList{} << serial << true;
    QTest::newRow("simulation") << QStringList{} << true << QStringList{} << "Connected (Simulation)" << true;
    // Simulation opens even with an instrument in boot monitor, and no firmware message follows.
    QTest::newRow("simulation without firmware")
        << QStringList{"--boot-monitor"} << true << QStringList{} << "Connected (Simulation)" << true;
    // A beta firmware keeps the connection while warning with 417.
    QTest::newRow("beta firmware") << QStringList{"--model", "2630", "--short-version", kBetaVersion} << false
                                   << QStringList{"417: The firmware version 2.20on the device that is connected is a "
                                                  "beta version. Never use this device for production. Please "
                                                  "contact your dealer for further help."}
                                   << serial << true;
    // Out-dated firmware refuses the connection with 410, and the text names the required version.
    QTest::newRow("out-dated firmware")
        << QStringList{"--model", "2600", "--short-version", "HRV-2600 2.01"} << false
        << QStringList{"410: The device that is connected has out-dated firmware. To use this software you need "
                       "Version 2.03 of the firmware. Please contact your dealer for further help."}
        << "Not connected" << false;
    QTest::newRow("unknown model") << QStringList{"--short-version", "XYZ-1 1.00"} << false
                                   << QStringList{"416: No firmware found on the device. Please contact your dealer "
                                                  "for further help."}
                                   << "Not connected" << false;
    // A boot-monitor instrument connects without any message and is marked No Firmware in the
    // status.
    QTest::newRow("boot monitor") << QStringList{"--boot-monitor"} << false << QStringList{}
                                  << "Connected (No Firmware)" << true;
    QTest::newRow("silent") << QStringList{"--silent"} << false
                            << QStringList{"412: Unable to communicate with the device.\r\nPlease check the "
                                           "communication settings and that a proper connection to the "
                                           "computer is made."}
                            << "Not connected" << false;
}

void TestMainWindow::opening() {
    QFETCH(QStringList, devsim);
    QFETCH(bool, simulation);
    QFETCH(QStringList, messages);
    QFETCH(QString, status);
    QFETCH(bool, connected);

    Devsim sim;
    // The virtual instrument runs on a pseudo-terminal whose name becomes the configuration's
    // port.
    QVERIFY2(sim.start(devsim), qPrintable(sim.errorString()));
    addConfiguration(sim.port());
    Shell shell;
    QVERIFY(shell.start());
    QCOMPARE(shell.commands(), kNotConnected);
    QCOMPARE(shell.menu().DeviceConfigList()->count(), 1);
    QCOMPARE(shell.menu().DeviceConfigList()->currentText(), kConfigName);

    // Simulation and a real opening each go through their own menu command.
    if (simulation)
        shell.window->MenuFileSimulation();
    else
        shell.window->MenuFileOpenConnection();
    QStringList shown;
    for (const Message& message : shell.presenter.shown) {
        shown << QStringLiteral("%1: %2").arg(message.number).arg(message.text);
        // Every opening message shares this title and the warning icon; only the number and text
        // differ by row.
        QCOMPARE(message.title, QStringLiteral("Connection error"));
        QCOMPARE(message.icon, MessageIcon::Warning);
    }
    QCOMPARE(shown, messages);
    // A message in the middle of the hourglass is answered with the ordinary pointer.
    for (int cursor : shell.noting.cursors) QCOMPARE(cursor, int(Qt::ArrowCursor));
    QCOMPARE(shell.statusText(), status);
    QCOMPARE(shell.window->connectionPanel()->label()->accessibleName(), status);
    QCOMPARE(shell.indicator().colour(), connected ? IndicatorColour::Green : IndicatorColour::Red);
    QCOMPARE(shell.indicator().accessibleName(), status);
    QCOMPARE(shell.commands(), connected ? kConnected : kNotConnected);
    // The hourglass is gone once the opening returns, whatever the outcome.
    QVERIFY(!QApplication::overrideCursor());

    // Closing always ends in "Not connected" with the port closed.
    shell.window->MenuFileCloseConnection();
    QCOMPARE(shell.statusText(), QStringLiteral("Not connected"));
    QCOMPARE(shell.commands(), kNotConnected);
    QVERIFY(!shell.window->driver()->ComPortOpen());
}

// The operator's first day: a configuration for the instrument added in the dialog, then connected.
void TestMainWindow::configurationAddedAndConnecting() {
    Devsim sim;
    QVERIFY2(sim.start({}), qPrintable(sim.errorString()));
    Shell shell;
    QVERIFY(shell.start());
    QCOMPARE(shell.commands(), kNoConfiguration);

    const QString port = sim.port();
    // This must be armed before MenuFileDeviceConfig, which blocks in the dialog until the lambda
    // clicks OK; Add preselects the new entry's name, so the typed keys replace it.
    whenModal([port](QDialog* dialog) {
        auto* form = qobject_cast<frmDeviceConfig*>(dialog);
        QVERIFY(form);
        QTest::mouseClick(form->cmdAdd, Qt::LeftButton);
        QCOMPARE(form->txtName->selectedText(), QStringLiteral("New configuration"));
        QTest::keyClicks(form->txtName, QStringLiteral("Lab"));
        // The port combo box is editable, and the pseudo-terminal's name is typed into it.
        form->cboPort->setEditText(port);
        QTest::mouseClick(form->cmdOK, Qt::LeftButton);
    });
    shell.window->MenuFileDeviceConfig();
    // After the dialog, the toolbar list holds the new configuration and the commands move from
    // all off to the not-connected state.
    QCOMPARE(shell.menu().DeviceConfigList()->count(), 1);
    QCOMPARE(shell.menu().DeviceConfigList()->currentText(), QStringLiteral("Lab"));
    QCOMPARE(shell.commands(), kNotConnected);
    QCOMPARE(shell.statusText(), QStringLiteral("Not connected"));

    shell.window->MenuFileOpenConnection();
    // A working opening shows nothing to the operator.
    QCOMPARE(shell.presenter.shown.size(), 0);
    QCOMPARE(shell.statusText(), QStringLiteral("Connected to 352100101"));
    QCOMPARE(shell.indicator().colour(), IndicatorColour::Green);
    QCOMPARE(ConnectionIndicator::paintColour(shell.indicator().colour()), QColor(Qt::green));
    QCOMPARE(shell.indicator().accessibleName(), QStringLiteral("Connected to 352100101"));
    QCOMPARE(shell.commands(), kConnected);
}

// The toolbar's list offers every configuration; the one picked there is the one opened.
void TestMainWindow::deviceConfigListPicksConfiguration() {
    Devsim sim;
    QVERIFY2(sim.start({}), qPrintable(sim.errorString()));
    QTemporaryDir nowhere;
    // The first configuration names a file that does not exist in an empty temporary folder, so
    // the connection below can only come from the second entry picked in the list.
    addConfiguration(nowhere.filePath(QStringLiteral("no-such-port")), QStringLiteral("A nowhere"));
    addConfiguration(sim.port(), QStringLiteral("B instrument"));
    Shell shell;
    QVERIFY(shell.start());
    QComboBox* list = shell.menu().DeviceConfigList();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("A nowhere"));
    QCOMPARE(list->itemText(1), QStringLiteral("B instrument"));
    QCOMPARE(list->currentIndex(), 0);
    // The entry picked in the toolbar list decides which configuration the connection command
    // opens.
    list->setCurrentIndex(1);
    shell.window->MenuFileOpenConnection();
    QCOMPARE(shell.presenter.shown.size(), 0);
    QCOMPARE(shell.statusText(), QStringLiteral("Connected to 352100101"));
    // Refilled after the configuration dialog, the list starts at its first entry again.
    whenModal([](QDialog* dialog) { dialog->reject(); });
    shell.window->MenuFileDeviceConfig();
    QCOMPARE(list->count(), 2);
    // The controller's selected configuration goes back to 0 together with the list.
    QCOMPARE(shell.window->controller()->SelectedDeviceConfig(), 0);
    QCOMPARE(shell.menu().DeviceConfigList()->currentIndex(), 0);
}

// The options dialog, whichever button closes it, rebuilds captions, menus and module list in the
// language then current and leaves the shell not connected; the language is stored at the end.
void TestMainWindow::languageChange_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<qint32>("language");
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QByteArray>("stored");
    // Only OK applies the French picked in the dialog; Cancel leaves English, and both close the
    // connection.
    QTest::newRow("French") << true << qint32(LNG_FRENCH) << QStringList{"Bon add-in", "Add-in flash"}
                            << QByteArray("Language=FRE");
    QTest::newRow("Cancel") << false << qint32(LNG_ENGLISH) << QStringList{"Good add-in", "Flash add-in"}
                            << QByteArray("Language=ENG");
}

void TestMainWindow::languageChange() {
    QFETCH(bool, accept);
    QFETCH(qint32, language);
    QFETCH(QStringList, modules);
    QFETCH(QByteArray, stored);
    Devsim sim;
    QVERIFY2(sim.start({}), qPrintable(sim.errorString()));
    addConfiguration(sim.port());
    Shell shell;
    QVERIFY(shell.start());
    shell.window->MenuFileOpenConnection();
    QCOMPARE(shell.commands(), kConnected);

    whenModal([accept](QDialog* dialog) {
        auto* options = qobject_cast<frmOptions*>(dialog);
        QVERIFY(options);
        // The language entries carry their language number as item data.
        options->cboLanguage->setCurrentIndex(options->cboLanguage->findData(LNG_FRENCH));
        QTest::mouseClick(accept ? options->cmdOK : options->cmdCancel, Qt::LeftButton);
    });
    shell.window->MenuToolsOptions();
    QCOMPARE(GetLanguage(), language);
    // Texts 101, 211 and 163 are looked up in the expected language for the window title, the
    // open-connection command and the status; ampersands are dropped so accelerator marks do not
    // affect the comparison.
    QCOMPARE(shell.window->windowTitle(), shellText(language, 101));
    QCOMPARE(shell.menu().action(QStringLiteral("FileConnectionOpen"))->text().remove(QLatin1Char('&')),
             shellText(language, 211).remove(QLatin1Char('&')));
    QCOMPARE(shell.statusText(), shellText(language, 163));
    QCOMPARE(shell.moduleCaptions(), modules);
    // Every caption shows in full under its icon, however it wraps.
    QListWidget* list = shell.window->modules();
    QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        // The caption's wrapped height is measured at the item's width, in a box tall enough not
        // to clip it, and the item must hold the icon plus that height.
        const QRect text = list->fontMetrics().boundingRect(
            QRect(0, 0, rect.width(), 1000), Qt::TextWordWrap | Qt::AlignHCenter, list->item(row)->text());
        QVERIFY2(rect.height() >= list->iconSize().height() + text.height(),
                 qPrintable(QStringLiteral("%1: %2 high").arg(list->item(row)->text()).arg(rect.height())));
    }
    // Whichever button closed the dialog, the connection is closed.
    QCOMPARE(shell.commands(), kNotConnected);
    QVERIFY(!shell.window->driver()->ComPortOpen());
    QCOMPARE(shell.menu().DeviceConfigList()->count(), 1);
    QVERIFY(shell.menu().isEnabled(QStringLiteral("HelpUpdate")));
    QVERIFY(!QApplication::overrideCursor());

    shell.window->close();
    // The language is written only on close: FRE after OK, ENG after Cancel.
    QVERIFY(SettingsFolder::contents(SettingsFolder::userFile()).contains(stored));
}

// The about box lists the shell, the driver and the add-ins with their versions.
void TestMainWindow::aboutTree() {
    Shell shell;
    QVERIFY(shell.start());
    QStringList tree;
    whenModal([&tree](QDialog* dialog) {
        auto* about = qobject_cast<frmAbout*>(dialog);
        QVERIFY(about);
        // Each top-level item is marked ' +' when expanded and its children are indented by two
        // spaces, so the list records the tree's shape as well as its text.
        for (int top = 0; top < about->tvwVersions->topLevelItemCount(); ++top) {
            QTreeWidgetItem* item = about->tvwVersions->topLevelItem(top);
            tree << item->text(0) + (item->isExpanded() ? QStringLiteral(" +") : QString());
            for (int child = 0; child < item->childCount(); ++child)
                tree << QStringLiteral("  ") + item->child(child)->text(0);
        }
        // Closing from inside the lambda ends the dialog's exec, so MenuHelpAbout returns.
        about->close();
    });
    shell.window->MenuHelpAbout();
    CDriver driver;
    // The driver line takes its name and version from a driver made here, and the add-ins appear
    // in registry order.
    QCOMPARE(tree, (QStringList{"Application +", "  Lumora Tools v" LUMORA_VERSION, "Drivers +",
                                "  " + driver.GetDriverInfo(DRI_DRIVER_NAME) + " v" +
                                    driver.GetDriverInfo(DRI_VERSION),
                                "Add-Ins +", "  Good add-in v1.4", "  Flash add-in v1.4"}));
}

// Whichever button closes the configuration dialog, the shell ends up not connected.
void TestMainWindow::configurationDialogClosesConnection_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestMainWindow::configurationDialogClosesConnection() {
    QFETCH(bool, accept);
    Devsim sim;
    QVERIFY2(sim.start({}), qPrintable(sim.errorString()));
    addConfiguration(sim.port());
    Shell shell;
    QVERIFY(shell.start());
    shell.window->MenuFileOpenConnection();
    QCOMPARE(shell.commands(), kConnected);
    QVERIFY(shell.window->driver()->ComPortOpen());

    // OK and Cancel are given through accept and reject directly, without touching the form.
    whenModal([accept](QDialog* dialog) { accept ? dialog->accept() : dialog->reject(); });
    shell.window->MenuFileDeviceConfig();
    QCOMPARE(shell.statusText(), QStringLiteral("Not connected"));
    QCOMPARE(shell.commands(), kNotConnected);
    QVERIFY(!shell.window->driver()->ComPortOpen());
    QCOMPARE(shell.menu().DeviceConfigList()->count(), 1);
    // Closing the connection this way shows no message.
    QCOMPARE(shell.presenter.shown.size(), 0);
}

// An add-in launched from the module list, by Enter or a double-click, under the launch rules.
void TestMainWindow::launch_data() {
    QTest::addColumn<QStringList>("devsim");  // empty: no configuration at all
    QTest::addColumn<QString>("before");      // "open", "simulation" or "" (not connected)
    QTest::addColumn<int>("row");  // 0 the good add-in, 1 the firmware update add-in, -1 as started
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QString>("status");

    // Without a virtual instrument no configuration exists, so the launch is refused with 402,
    // answered with Ok.
    QTest::newRow("no configuration")
        << QStringList{} << "" << 0 << true << QList<MessageAnswer>{MessageAnswer::Ok} << QStringList{"402"}
        << QStringList{} << "Not connected";
    // Declining question 413 stops the launch, with no run, and the shell stays not connected.
    QTest::newRow("connection declined")
        << QStringList{"--model", "2100"} << "" << 0 << false << QList<MessageAnswer>{MessageAnswer::No}
        << QStringList{"413"} << QStringList{} << "Not connected";
    QTest::newRow("connection accepted")
        << QStringList{"--model", "2100"} << "" << 0 << true << QList<MessageAnswer>{MessageAnswer::Yes}
        << QStringList{"413"} << QStringList{"TGOD driver"} << "Connected to 352100101";
    // Already connected, the good add-in runs without any question and records its run as 'TGOD
    // driver'.
    QTest::newRow("connected") << QStringList{"--model", "2100"} << "open" << 0 << false
                               << QList<MessageAnswer>{} << QStringList{} << QStringList{"TGOD driver"}
                               << "Connected to 352100101";
    QTest::newRow("Enter on the add-in the keyboard starts on")
        << QStringList{"--model", "2100"} << "open" << -1 << true << QList<MessageAnswer>{} << QStringList{}
        << QStringList{"TGOD driver"} << "Connected to 352100101";
    QTest::newRow("simulation") << QStringList{"--model", "2100"} << "simulation" << 0 << true
                                << QList<MessageAnswer>{} << QStringList{} << QStringList{"TGOD driver"}
                                << "Connected (Simulation)";
    // On a boot-monitor connection the good add-in is refused with 414, while the next row's
    // firmware update add-in runs on the same connection.
    QTest::newRow("no firmware") << QStringList{"--boot-monitor"} << "open" << 0 << true
                                 << QList<MessageAnswer>{MessageAnswer::Ok} << QStringList{"414"}
                                 << QStringList{} << "Connected (No Firmware)";
    QTest::newRow("firmware update without firmware")
        << QStringList{"--boot-monitor"} << "open" << 1 << false << QList<MessageAnswer>{} << QStringList{}
        << QStringList{"FBLU driver"} << "Connected (No Firmware)";
}

void TestMainWindow::launch() {
    QFETCH(QStringList, devsim);
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(bool, byKey);
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, runs);
    QFETCH(QString, status);

    Devsim sim;
    if (!devsim.isEmpty()) {
        QVERIFY2(sim.start(devsim), qPrintable(sim.errorString()));
        addConfiguration(sim.port());
    }
    // The answers are queued in the order the presenter will be asked.
    Shell shell(answers);
    QVERIFY(shell.start());
    // These set the connection state the launch starts from; neither step may show a message.
    if (before == QLatin1String("open")) shell.window->MenuFileOpenConnection();
    if (before == QLatin1String("simulation")) shell.window->MenuFileSimulation();
    QCOMPARE(shell.presenter.shown.size(), 0);

    QListWidget* list = shell.window->modules();
    QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
    // The list needs focus for the Return key to reach it.
    list->setFocus();
    if (byKey) {
        // Row -1 leaves the current item where the start put it, so Enter acts on the item the
        // keyboard starts on.
        if (row >= 0) list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        const QPoint centre = list->visualItemRect(list->item(qMax(row, 0))).center();
        // The click selects the item first and the double-click then launches it; row -1 falls
        // back to the first item.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    QCOMPARE(shell.messages(), messages);
    // No message was shown without a scripted answer, so the answer list covers every question
    // asked.
    QCOMPARE(shell.presenter.unscripted, 0);
    QCOMPARE(addInRuns(), runs);
    QCOMPARE(shell.statusText(), status);
    QVERIFY(!QApplication::overrideCursor());
}

// With "/monitor" every command and response goes to the monitor window and to monitor.log, and each
// close adds one separator.
void TestMainWindow::monitor() {
    Devsim sim;
    QVERIFY2(sim.start({}), qPrintable(sim.errorString()));
    addConfiguration(sim.port());
    Shell shell;
    // The switch is given in upper case and after an unrelated argument, so it is found regardless
    // of case and position.
    QVERIFY(shell.start({QStringLiteral("-x"), QStringLiteral("/MONITOR")}));
    QVERIFY(shell.window->tracer());
    QVERIFY(shell.window->monitor());
    QVERIFY(shell.window->monitor()->isVisible());
    // The start closes nothing it could trace yet.
    const QString logFile = shell.window->tracer()->LogFile();
    // The log lies in the temporary folder passed as both the monitor's program and data folder.
    QCOMPARE(QFileInfo(logFile).absolutePath(), QFileInfo(shell.logFolder.path()).absoluteFilePath());
    QVERIFY(!QFile::exists(logFile));

    // The hourglass shows while the driver talks to the instrument.
    QList<int> cursors;
    // TraceSend fires for each command sent, and the override cursor at that moment is noted.
    QObject::connect(shell.window->controller(), &CConnectionController::TraceSend,
                     [&cursors] { cursors << overrideCursor(); });
    // Two open-and-close passes, hence the two separators checked below.
    for (int pass = 0; pass < 2; ++pass) {
        shell.window->MenuFileOpenConnection();
        QCOMPARE(shell.commands(), kConnected);
        shell.window->MenuFileCloseConnection();
    }
    QVERIFY(!cursors.isEmpty());
    // Every command went out under the hourglass, and no override cursor is left afterwards.
    QCOMPARE(cursors, QList<int>(cursors.size(), int(Qt::WaitCursor)));
    QCOMPARE(overrideCursor(), -1);
    QListWidget* list = shell.window->monitor()->lstMonitor;
    QVERIFY(list);
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The log holds UTF-8 lines ending in CR-LF; split without empty parts, it must match the
    // monitor list line for line.
    const QStringList written =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(written, shown);

    // A separator is 100 dashes, one per close, and the log ends with one.
    const QString separator(100, QLatin1Char('-'));
    QCOMPARE(shown.count(separator), 2);
    QCOMPARE(shown.last(), separator);
    // The virtual clock stands at 10:00:01 once the start has waited its second.
    QVERIFY2(shown.contains(QStringLiteral("10:00:01   CMD:  GS")),
             qPrintable(shown.join(QLatin1Char('\n'))));
    QVERIFY2(shown.contains(QStringLiteral("10:00:01   RSP:  GS \"352100101\"")),
             qPrintable(shown.join(QLatin1Char('\n'))));

    // The monitor goes with the main window.
    QPointer<frmMonitor> monitor = shell.window->monitor();
    shell.window->close();
    // A QPointer becomes null once its object is deleted, so this proves the monitor went with the
    // window.
    QVERIFY(!monitor);
}

// "Internet Update" asks first, then hands the update page with the installed versions to the browser.
void TestMainWindow::updateAddress_data() {
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("OK") << MessageAnswer::Ok << true;
    QTest::newRow("Cancel") << MessageAnswer::Cancel << false;
}

void TestMainWindow::updateAddress() {
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, opened);
    // There is one answer, to question 404: OK opens the page, Cancel leaves the browser
    // untouched.
    Shell shell({answer});
    QVERIFY(shell.start());
    QVERIFY(shell.menu().isEnabled(QStringLiteral("HelpUpdate")));
    shell.window->MenuHelpUpdate();
    QCOMPARE(shell.messages(), QStringList{"404"});
    QCOMPARE(shell.presenter.shown[0].title, QStringLiteral("Internet Update"));
    QCOMPARE(shell.presenter.shown[0].buttons, MessageButtons::OkCancel);
    if (!opened) {
        QCOMPARE(shell.urls, QStringList{});
        return;
    }
    CDriver driver;
    // The query gives the driver's module code and version first, then each add-in's code and
    // version in registry order, then the application's version and a language value.
    const QString expected = kWebsite + QStringLiteral("?") + driver.GetDriverInfo(_DRI_MODULE_CODE) +
                             QStringLiteral("=") + driver.GetDriverInfo(DRI_VERSION) +
                             QStringLiteral("&TGOD=1.4&FBLU=1.4&APP=") + QStringLiteral(LUMORA_VERSION) +
                             QStringLiteral("&LNG=11000");
    QCOMPARE(shell.urls, QStringList{expected});
}

// The language is kept in the user's settings when the shell ends, and only then.
void TestMainWindow::shutdownSavesLanguage() {
    Shell shell;
    QVERIFY(shell.start());
    // Changing the language in memory writes nothing yet; only MenuFileExit stores it.
    SetLanguage(LNG_ITALIAN);
    QVERIFY(!SettingsFolder::contents(SettingsFolder::userFile()).contains("ITA"));
    shell.window->MenuFileExit();
    QVERIFY(!shell.window->isVisible());
    QVERIFY(SettingsFolder::contents(SettingsFolder::userFile()).contains("Language=ITA"));
}

// A fresh add-in object only when the pointer comes to another entry.
void TestMainWindow::moduleTip_data() {
    QTest::addColumn<QList<int>>("hovers");
    QTest::addColumn<QList<bool>>("fetches");
    QTest::newRow("same entry") << QList<int>{0, 0, 0} << QList<bool>{true, false, false};
    QTest::newRow("another entry") << QList<int>{0, 1, 0} << QList<bool>{true, true, true};
    QTest::newRow("off the entries and back") << QList<int>{1, -1, 1} << QList<bool>{true, false, true};
}

void TestMainWindow::moduleTip() {
    QFETCH(QList<int>, hovers);
    QFETCH(QList<bool>, fetches);
    ModuleTip tip;
    QList<bool> fetched;
    for (int index : hovers) {
        // hover returns true when the tip must be fetched afresh, setText stores what was fetched,
        // and a hover off the entries, index -1, forgets the last entry and its text.
        fetched << tip.hover(index);
        if (fetched.last()) tip.setText(QStringLiteral("text %1").arg(index));
        // The tip text follows the hovered entry and is empty off the entries; after -1, coming
        // back to the same entry fetches again.
        QCOMPARE(tip.text(), index < 0 ? QString() : QStringLiteral("text %1").arg(index));
    }
    QCOMPARE(fetched, fetches);
}

void TestMainWindow::layoutRule_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("maximise");
    // The screen is 1024 by 768; a window of exactly that size still fits, and one pixel more in
    // either direction maximises.
    QTest::newRow("fits") << QSize(800, 600) << false;
    QTest::newRow("exactly the screen") << QSize(1024, 768) << false;
    QTest::newRow("wider") << QSize(1025, 300) << true;
    QTest::newRow("taller") << QSize(300, 769) << true;
}

void TestMainWindow::layoutRule() {
    QFETCH(QSize, window);
    QFETCH(bool, maximise);
    QCOMPARE(MaximiseForScreen(window, QSize(1024, 768)), maximise);
}

void TestMainWindow::twips_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    // At 1440 twips to the inch, 2800 twips at 96 dpi is 186.67 pixels, expected as 187; at 192
    // dpi it is 373.33, expected as 374; and 250 twips at 96 dpi is 16.67, expected as 17. Any
    // fraction therefore rounds up.
    QTest::newRow("connection panel at 96 dpi") << 2800 << 96 << 187;
    QTest::newRow("connection panel at 192 dpi") << 2800 << 192 << 374;
    QTest::newRow("one inch") << 1440 << 120 << 120;
    QTest::newRow("date panel's room") << 250 << 96 << 17;
}

void TestMainWindow::twips() {
    QFETCH(int, twips);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixels(twips, dpi), pixels);
}

// One claim per user and settings folder; the claim ends with its holder.
void TestMainWindow::singleInstance() {
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // The lock file name depends on the runtime folder, the user and the settings folder, with
    // '..' segments resolved, so /s/x/../a gives the same claim as /s/a.
    const QString a =
        SingleInstance::LockFileName(runtime.path(), QStringLiteral("ann"), QStringLiteral("/s/a"));
    QCOMPARE(SingleInstance::LockFileName(runtime.path(), QStringLiteral("ann"), QStringLiteral("/s/x/../a")),
             a);
    // Another user, another settings folder or no settings folder each give a different name.
    QVERIFY(SingleInstance::LockFileName(runtime.path(), QStringLiteral("bob"), QStringLiteral("/s/a")) != a);
    QVERIFY(SingleInstance::LockFileName(runtime.path(), QStringLiteral("ann"), QStringLiteral("/s/b")) != a);
    QVERIFY(SingleInstance::LockFileName(runtime.path(), QStringLiteral("ann"), QString()) != a);
    // The lock file lies directly in the runtime folder.
    QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());

    auto first = std::make_unique<SingleInstance>(mSettings.path());
    QVERIFY(first->tryClaim());
    SingleInstance second(mSettings.path());
    // A second claim on the same settings fails while the first holder lives.
    QVERIFY(!second.tryClaim());
    QTemporaryDir otherSettings;
    SingleInstance elsewhere(otherSettings.path());
    // A claim on another settings folder succeeds alongside the first.
    QVERIFY(elsewhere.tryClaim());
    // Destroying the first holder ends its claim, so the second can now take it.
    first.reset();
    QVERIFY(second.tryClaim());
}

// The real program, started twice: the second start ends at once, with nothing on either channel; with
// settings of its own it is a program of its own.
void TestMainWindow::secondProgramEndsSilently_data() {
    QTest::addColumn<bool>("sameSettings");
    QTest::newRow("same settings") << true;
    QTest::newRow("other settings") << false;
}

void TestMainWindow::secondProgramEndsSilently() {
    QFETCH(bool, sameSettings);
    QTemporaryDir runtime;
    QTemporaryDir otherSettings;
    QVERIFY(runtime.isValid() && otherSettings.isValid());
    // The runtime folder gets owner-only permissions, which Qt expects of XDG_RUNTIME_DIR; without
    // them Qt writes a warning to standard error, and the empty-output check below would fail.
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    auto environment = [&](const QString& settings) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display, and the runtime and
        // settings folders come from the environment.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("LUMORA_SETTINGS_DIR"), settings);
        return env;
    };
    auto lockFiles = [&] {
        return QDir(runtime.path()).entryList({QStringLiteral("LumoraTools-*.lock")}, QDir::Files);
    };

    QProcess first;
    first.setProcessEnvironment(environment(mSettings.path()));
    first.start(QStringLiteral(LUMORA_TOOLS_PATH), QStringList{});
    QVERIFY(first.waitForStarted(kProcessGuardMs));
    // The second program starts only once the first has made its lock file, so the claim is
    // already held.
    QTRY_COMPARE_WITH_TIMEOUT(lockFiles().size(), 1, kProcessGuardMs);

    QProcess second;
    second.setProcessEnvironment(environment(sameSettings ? mSettings.path() : otherSettings.path()));
    second.start(QStringLiteral(LUMORA_TOOLS_PATH), QStringList{});
    QVERIFY(second.waitForStarted(kProcessGuardMs));
    if (sameSettings) {
        QVERIFY(second.waitForFinished(kProcessGuardMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Nothing appears on either channel: the second start ends quietly with exit code 0.
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(second.readAllStandardError(), QByteArray());
        // There is still just one lock file, the first program's.
        QCOMPARE(lockFiles().size(), 1);
    } else {
        // With other settings, the second program makes its own lock file and keeps running.
        QTRY_COMPARE_WITH_TIMEOUT(lockFiles().size(), 2, kProcessGuardMs);
        QCOMPARE(second.state(), QProcess::Running);
    }
    for (QProcess* process : {&first, &second}) {
        // Both programs are ended whichever row ran, so none outlives the test.
        process->terminate();
        process->waitForFinished(kProcessGuardMs);
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
