/*
 * Tests the shell's menu builder, CMenu, against a command bar placed in a main window. MenuRig
 * builds the menus in one language, and each test either reads back tools, bands, actions and
 * window widgets, or triggers actions and keys and checks which routine RecordingCommands logged.
 * The language is global state set by SetLanguage, so a test that switches language must call
 * CreateToolBar again before the new texts appear. The rig hands CMenu its command bar and status
 * bar before the first build, because a build without a bar leaves nothing behind. Tests that
 * rebuild flush deferred deletes before counting widgets or reading the menu bar.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "CMenu.h"
#include "Mnemonics.h"
#include "CommandBand.h"
#include "CommandBar.h"
#include "CommandTool.h"
#include "Language.h"
#include "MenuCommands.h"
#include "ShellLanguage.h"

namespace {
// Writes down which of the main window's commands were called.
class RecordingCommands : public MenuCommands {
public:
    // Each override appends its own name, so comparing against a one-entry list proves a click
    // reached exactly one routine; a click routed twice would show up as a duplicate entry.
    QStringList calls;
    // What the options command does besides being written down, as the main window rebuilds the menus.
    std::function<void()> onOptions;
    void MenuFileDeviceConfig() override { calls << QStringLiteral("MenuFileDeviceConfig"); }
    void MenuFileOpenConnection() override { calls << QStringLiteral("MenuFileOpenConnection"); }
    void MenuFileCloseConnection() override { calls << QStringLiteral("MenuFileCloseConnection"); }
    void MenuFileSimulation() override { calls << QStringLiteral("MenuFileSimulation"); }
    void MenuFileExit() override { calls << QStringLiteral("MenuFileExit"); }
    // The call is logged before the hook runs, so it is recorded even when the hook rebuilds the
    // very menu whose click is still being handled.
    void MenuToolsOptions() override {
        calls << QStringLiteral("MenuToolsOptions");
        // An empty std::function is skipped, so only rebuildFromItsOwnMenuClick gives the options
        // command any side effect.
        if (onOptions) onOptions();
    }
    void MenuHelpUpdate() override { calls << QStringLiteral("MenuHelpUpdate"); }
    void MenuHelpAbout() override { calls << QStringLiteral("MenuHelpAbout"); }
};

// A main window with the shell's menus built in one language.
struct MenuRig {
    // Member order matters: the window exists before the bar that is parented to it, and the
    // commands exist before the CMenu that holds them. Destruction runs in reverse, so the menu
    // goes before the commands it calls.
    QMainWindow window;
    CommandBar bar{&window};
    RecordingCommands commands;
    CMenu menu{commands};

    // SetLanguage runs first because the build reads the global language. The bar and status bar
    // are set before CreateToolBar because the build needs them in place.
    explicit MenuRig(qint32 language) {
        SetLanguage(language);
        menu.setToolBar(&bar);
        menu.setStatusBar(window.statusBar());
        menu.CreateToolBar();
    }

    CommandTool* tool(const QString& key) const { return bar.tool(key); }
};

// A band's contents: keys, and "|" for a separator.
QString contents(const CommandBand* band) {
    // For example, the File band yields
    // "FileConnectionOpen,FileConnectionClose,|,FileSimulation,...". Separators are written as "|"
    // instead of their key.
    QStringList items;
    for (const CommandTool* tool : band->tools())
        items.append(tool->type() == CommandTool::Separator ? QStringLiteral("|") : tool->key());
    return items.join(QLatin1Char(','));
}

// Removes every '&' so mnemonic markers do not affect comparisons: "&Fichier" becomes "Fichier".
QString plain(QString text) { return text.remove(QLatin1Char('&')); }
}  // namespace

// Every slot builds its own MenuRig, so no menu state carries from one test to the next. The
// global language does carry over, which is why each test sets it first.
class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void commandTable_data();
    void commandTable();
    void configurationList_data();
    void configurationList();
    void bands_data();
    void bands();
    void updateCommandFollowsTheSetting();
    void routing_data();
    void routing();
    void menusAndListDoNothingOnAClick();
    void rebuildInFrench();
    void everyMenuHasDistinctMnemonics_data();
    void everyMenuHasDistinctMnemonics();
    void descriptionShownAndRestored();
    void enabling();
    void nothingBeforeTheFirstBuild();
    void keyboardReachesEveryCommand_data();
    void keyboardReachesEveryCommand();
    void mnemonicOpensItsMenu();
    void rebuildFromItsOwnMenuClick();
};

// One row per command key. Menu rows have an empty tip and description, the Help menu is "?" in
// both languages, and HelpUpdate is the only command that starts disabled.
void TestMenu::commandTable_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QKeySequence>("shortcut");
    // Kept as int to match the "type" column, which is compared against tool->type().
    const int button = CommandTool::Button, menu = CommandTool::Menu;
    QTest::newRow("File") << "File" << menu << "File"
                          << "Datei" << QString() << QString() << true << QKeySequence();
    QTest::newRow("FileConnectionConfig") << "FileConnectionConfig" << button << "Interface configurations..."
                                          << "Schnittstellenkonfigurationen..."
                                          << "Manage configurations"
                                          << "Allows adding, editing, and deleting Interface configurations"
                                          << true << QKeySequence(Qt::CTRL | Qt::Key_K);
    QTest::newRow("FileConnectionOpen")
        << "FileConnectionOpen" << button << "Open Connection"
        << "Verbindung öffnen"
        << "Open connection to device"
        << "Opens the connection to device" << true << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("FileConnectionClose")
        << "FileConnectionClose" << button << "Close Connection"
        << "Verbindung schließen"
        << "Close connection to device"
        << "Closes the connection to device" << true << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    QTest::newRow("FileSimulation") << "FileSimulation" << button << "Run Simulation Mode"
                                    << "Simulationsmodus starten"
                                    << "Simulation Mode"
                                    << "Simulates the connection to a device" << true << QKeySequence();
    QTest::newRow("FileExit") << "FileExit" << button << "Exit"
                              << "Beenden"
                              << "Exit application"
                              << "Closes the application" << true << QKeySequence();
    QTest::newRow("Tools") << "Tools" << menu << "Tools"
                           << "Extras" << QString() << QString() << true << QKeySequence();
    QTest::newRow("ToolsOptions") << "ToolsOptions" << button << "Options..."
                                  << "Optionen..."
                                  << "Options"
                                  << "Program settings" << true << QKeySequence(Qt::CTRL | Qt::Key_Comma);
    QTest::newRow("Help") << "Help" << menu << "?"
                          << "?" << QString() << QString() << true << QKeySequence();
    QTest::newRow("HelpUpdate") << "HelpUpdate" << button << "Internet Update..."
                                << "Internet-Update..."
                                << "Internet Update"
                                << "Open and check Kavell site for new versions." << false << QKeySequence();
    QTest::newRow("HelpAbout") << "HelpAbout" << button << "About..."
                               << "Info..."
                               << "Show program information"
                               << "Show program information." << true << QKeySequence(Qt::Key_F1);
}

// Builds in English and checks every property, then switches the global language to German and
// rebuilds the same rig. This shows that captions follow the language while the enabled state does
// not.
void TestMenu::commandTable() {
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QString, english);
    QFETCH(QString, german);
    QFETCH(QString, tip);
    QFETCH(QString, description);
    QFETCH(bool, enabled);
    QFETCH(QKeySequence, shortcut);
    MenuRig rig(LNG_ENGLISH);
    const CommandTool* tool = rig.tool(key);
    QVERIFY(tool);
    QCOMPARE(tool->type(), type);
    QCOMPARE(tool->caption(), english);
    // The tool's tip carries a trailing space, while the QAction's tooltip has none.
    QCOMPARE(tool->toolTip(), tip + QLatin1Char(' '));
    QCOMPARE(tool->description(), description);
    QCOMPARE(tool->isEnabled(), enabled);
    // CMenu's own lookups must agree with the bar: they report the same enabled state and return
    // the very same QAction object.
    QCOMPARE(rig.menu.isEnabled(key), enabled);
    QCOMPARE(rig.menu.action(key), tool->action());
    QCOMPARE(tool->action()->shortcut(), shortcut);
    // Menus have no tip, and QAction::toolTip falls back to the action text when none is set, so
    // the check is skipped for them.
    if (!tip.isEmpty()) QCOMPARE(tool->action()->toolTip(), tip);

    SetLanguage(LNG_GERMAN);
    rig.menu.CreateToolBar();
    // The tool is looked up again after the rebuild, not reused from before it.
    QCOMPARE(rig.tool(key)->caption(), german);
    QCOMPARE(rig.tool(key)->isEnabled(), enabled);
}

void TestMenu::configurationList_data() {
    QTest::addColumn<qint32>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("German") << qint32(LNG_GERMAN) << "Konfigurationen";
    QTest::newRow("English") << qint32(LNG_ENGLISH) << "Configurations";
    QTest::newRow("French") << qint32(LNG_FRENCH) << "Configurations";
    QTest::newRow("Italian") << qint32(LNG_ITALIAN) << "Configurazioni";
}

// The list's caption and category stay fixed in German in every language. Its accessible name and
// its label, however, follow the chosen language.
void TestMenu::configurationList() {
    QFETCH(qint32, language);
    QFETCH(QString, name);
    MenuRig rig(language);
    const CommandTool* list = rig.tool(QStringLiteral("DeviceConfig"));
    QVERIFY(list);
    QCOMPARE(list->type(), qint32(CommandTool::DropDownList));
    QCOMPARE(list->caption(), QStringLiteral("&Gerätekonfiguration"));
    QCOMPARE(list->category(), QStringLiteral("Allgemein"));
    QVERIFY(list->isEnabled());
    QCOMPARE(rig.menu.DeviceConfigList(), list->comboBox());
    // Read out in the operator's language, not by the fixed German caption.
    QCOMPARE(rig.menu.DeviceConfigList()->accessibleName(), name);
    // The label is the combo box's buddy, so the label's mnemonic moves focus to the list. Its
    // text must carry a mnemonic and otherwise equal the name.
    QCOMPARE(list->label()->buddy(), list->comboBox());
    QCOMPARE(withoutMnemonic(list->label()->text()), name);
    QVERIFY(hasMnemonic(list->label()->text()));
}

// Expected strings use the format of contents(). The toolbar places the DeviceConfig list between
// the configurations button and the open button.
void TestMenu::bands_data() {
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("expected");
    QTest::newRow("File")
        << "File"
        << "FileConnectionOpen,FileConnectionClose,|,FileSimulation,|,FileConnectionConfig,|,FileExit";
    QTest::newRow("Tools") << "Tools"
                           << "ToolsOptions";
    QTest::newRow("Help") << "Help"
                          << "HelpUpdate,|,HelpAbout";
    QTest::newRow("MainMenu") << "MainMenu"
                              << "File,Tools,Help";
    QTest::newRow("MainToolbar")
        << "MainToolbar"
        << "FileConnectionConfig,DeviceConfig,FileConnectionOpen,FileConnectionClose,|,"
           "FileSimulation";
}

// Builds in German. The band is looked up first as a top-level band of the bar (MainMenu,
// MainToolbar) and otherwise as the drop-down band of a menu tool (File, Tools, Help). Both the
// band's model and its widget's QActions must list the same order.
void TestMenu::bands() {
    QFETCH(QString, band);
    QFETCH(QString, expected);
    MenuRig rig(LNG_GERMAN);
    const CommandBand* found = rig.bar.band(band) ? rig.bar.band(band)
                               : rig.tool(band)   ? rig.tool(band)->dropDownBand()
                                                  : nullptr;
    QVERIFY(found);
    QCOMPARE(contents(found), expected);
    QStringList shown;
    // Each widget action's objectName must equal its command key, with separators again written as
    // "|".
    for (const QAction* action : found->widget()->actions())
        shown.append(action->isSeparator() ? QStringLiteral("|") : action->objectName());
    QCOMPARE(shown.join(QLatin1Char(',')), expected);
    // The main menu band has a German name and is the widget the window uses as its menu bar.
    if (band == QLatin1String("MainMenu")) {
        QCOMPARE(found->name(), QStringLiteral("Hauptmenü"));
        QCOMPARE(rig.window.menuWidget(), found->widget());
    }
    if (band == QLatin1String("MainToolbar")) {
        QCOMPARE(found->name(), QStringLiteral("Symbolleiste"));
        QCOMPARE(found->widget()->objectName(), QStringLiteral("MainToolbar"));
        // The toolbar must sit in the window's top area, may be hidden by the user, starts
        // visible, and docks on row 2.
        QCOMPARE(rig.window.toolBarArea(found->toolBar()), Qt::TopToolBarArea);
        QVERIFY(found->allowHiding());
        QVERIFY(found->isVisible());
        QCOMPARE(found->dockingRow(), 2);
    }
}

// HelpUpdate starts disabled and follows setInternetUpdateEnabled. Turning it on must survive a
// rebuild, and turning it off must take effect again afterwards.
void TestMenu::updateCommandFollowsTheSetting() {
    MenuRig rig(LNG_ENGLISH);
    QVERIFY(rig.menu.action(QStringLiteral("HelpUpdate")));
    QVERIFY(!rig.menu.isEnabled(QStringLiteral("HelpUpdate")));
    rig.menu.setInternetUpdateEnabled(true);
    QVERIFY(rig.menu.isEnabled(QStringLiteral("HelpUpdate")));
    // The setting outlives a rebuild of the menus.
    rig.menu.CreateToolBar();
    QVERIFY(rig.menu.isEnabled(QStringLiteral("HelpUpdate")));
    rig.menu.setInternetUpdateEnabled(false);
    QVERIFY(!rig.menu.isEnabled(QStringLiteral("HelpUpdate")));
}

// One row per button command, each mapped to the MenuCommands routine it must reach.
void TestMenu::routing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("routine");
    QTest::newRow("FileConnectionConfig") << "FileConnectionConfig"
                                          << "MenuFileDeviceConfig";
    QTest::newRow("FileConnectionOpen") << "FileConnectionOpen"
                                        << "MenuFileOpenConnection";
    QTest::newRow("FileConnectionClose") << "FileConnectionClose"
                                         << "MenuFileCloseConnection";
    QTest::newRow("FileSimulation") << "FileSimulation"
                                    << "MenuFileSimulation";
    QTest::newRow("FileExit") << "FileExit"
                              << "MenuFileExit";
    QTest::newRow("ToolsOptions") << "ToolsOptions"
                                  << "MenuToolsOptions";
    QTest::newRow("HelpUpdate") << "HelpUpdate"
                                << "MenuHelpUpdate";
    QTest::newRow("HelpAbout") << "HelpAbout"
                               << "MenuHelpAbout";
}

// The update command is enabled first because it starts disabled, and QAction::trigger does
// nothing on a disabled action. Without this step the HelpUpdate row would log nothing.
void TestMenu::routing() {
    QFETCH(QString, key);
    QFETCH(QString, routine);
    MenuRig rig(LNG_GERMAN);
    rig.menu.setInternetUpdateEnabled(true);
    rig.menu.action(key)->trigger();
    QCOMPARE(rig.commands.calls, QStringList{routine});
}

// Triggering a menu-type action or choosing a list entry must reach no routine at all. The two
// items give activated(1) a real index to point at.
void TestMenu::menusAndListDoNothingOnAClick() {
    MenuRig rig(LNG_GERMAN);
    for (const QString& key : {QStringLiteral("File"), QStringLiteral("Tools"), QStringLiteral("Help")})
        rig.menu.action(key)->trigger();
    QComboBox* list = rig.menu.DeviceConfigList();
    list->addItems({QStringLiteral("Lab"), QStringLiteral("Field")});
    emit list->activated(1);
    QVERIFY(rig.commands.calls.isEmpty());
}

void TestMenu::rebuildInFrench() {
    MenuRig rig(LNG_GERMAN);
    rig.menu.DeviceConfigList()->addItems({QStringLiteral("Lab"), QStringLiteral("Field")});
    SetLanguage(LNG_FRENCH);
    rig.menu.CreateToolBar();
    // Runs any deleteLater calls the rebuild scheduled, so the old menu bar and toolbar are gone
    // before the widget counts below. The new list is expected empty, because the items added in
    // German are not carried over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rig.menu.DeviceConfigList()->count(), 0);
    QCOMPARE(rig.tool(QStringLiteral("File"))->caption(), QStringLiteral("Fichier"));
    QCOMPARE(rig.tool(QStringLiteral("FileConnectionOpen"))->caption(),
             QStringLiteral("Ouvrir la connexion"));
    QCOMPARE(rig.tool(QStringLiteral("FileConnectionOpen"))->description(),
             QStringLiteral("Ouvre la connexion à l'appareil"));
    QCOMPARE(plain(rig.window.menuBar()->actions().at(0)->text()), QStringLiteral("Fichier"));
    // One menu bar and one toolbar, each click routed once.
    QCOMPARE(rig.window.findChildren<QToolBar*>().size(), 1);
    QCOMPARE(rig.window.findChildren<QMenuBar*>().size(), 1);
    // The single logged call shows the click is not also routed through a connection left over
    // from the German build.
    rig.menu.action(QStringLiteral("FileConnectionOpen"))->trigger();
    QCOMPARE(rig.commands.calls, QStringList{QStringLiteral("MenuFileOpenConnection")});
}

void TestMenu::everyMenuHasDistinctMnemonics_data() {
    QTest::addColumn<qint32>("language");
    QTest::newRow("German") << qint32(LNG_GERMAN);
    QTest::newRow("English") << qint32(LNG_ENGLISH);
    QTest::newRow("French") << qint32(LNG_FRENCH);
    QTest::newRow("Italian") << qint32(LNG_ITALIAN);
}

// Gathers the menu bar and the three drop-down menus. In each one, every non-separator entry needs
// a mnemonic, since QKeySequence::mnemonic is empty without '&', and all mnemonics must differ. A
// repeated letter shrinks the set, so with five entries and one letter shared, keys.size() would
// be 4 against 5.
void TestMenu::everyMenuHasDistinctMnemonics() {
    QFETCH(qint32, language);
    MenuRig rig(language);
    QList<QWidget*> menus{rig.window.menuBar()};
    for (const QString& key : {QStringLiteral("File"), QStringLiteral("Tools"), QStringLiteral("Help")})
        menus.append(rig.tool(key)->dropDownBand()->menu());
    for (QWidget* menu : menus) {
        QSet<QKeySequence> keys;
        int entries = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            // On failure the message names the entry text that lacks a mnemonic.
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(action->text()));
            keys.insert(mnemonic);
            ++entries;
        }
        QCOMPARE(keys.size(), entries);
    }
    // The captions themselves stay as the texts have them.
    QVERIFY(!rig.tool(QStringLiteral("File"))->caption().contains(QLatin1Char('&')));
}

// Hovering an action shows its description in the status bar and emits ShowMenuDescription. A
// Leave event on the menu restores the message that was there before and emits HideMenuDescription
// once.
void TestMenu::descriptionShownAndRestored() {
    MenuRig rig(LNG_ENGLISH);
    QStatusBar* status = rig.window.statusBar();
    status->showMessage(QStringLiteral("Before"));
    QSignalSpy show(&rig.menu, &CMenu::ShowMenuDescription);
    QSignalSpy hide(&rig.menu, &CMenu::HideMenuDescription);
    rig.menu.action(QStringLiteral("FileConnectionOpen"))->hover();
    QCOMPARE(status->currentMessage(), QStringLiteral("Opens the connection to device"));
    rig.menu.action(QStringLiteral("FileExit"))->hover();
    QCOMPARE(status->currentMessage(), QStringLiteral("Closes the application"));
    QCOMPARE(show.size(), 2);
    QCOMPARE(hide.size(), 0);
    QEvent leave(QEvent::Leave);
    // The Leave event is sent straight to File's drop-down QMenu, without moving the mouse.
    QCoreApplication::sendEvent(rig.tool(QStringLiteral("File"))->dropDownBand()->menu(), &leave);
    QCOMPARE(status->currentMessage(), QStringLiteral("Before"));
    QCOMPARE(hide.size(), 1);

    // A rebuild while a description shows puts the status bar back first.
    rig.menu.action(QStringLiteral("HelpAbout"))->hover();
    // The rebuild happens while the HelpAbout description is showing. It must restore "Before" and
    // emit a second hide before building the new menus.
    rig.menu.CreateToolBar();
    QCOMPARE(status->currentMessage(), QStringLiteral("Before"));
    QCOMPARE(hide.size(), 2);
    // The new build shows descriptions too.
    rig.menu.action(QStringLiteral("ToolsOptions"))->hover();
    QCOMPARE(status->currentMessage(), QStringLiteral("Program settings"));
    // Four shows in total: the two earlier hovers, HelpAbout, and ToolsOptions on the new build.
    QCOMPARE(show.size(), 4);
}

// setEnabled by key must reach both CMenu's view and the QAction, and for DeviceConfig the combo
// box itself. An unknown key reports as disabled, and enabling it must simply return.
void TestMenu::enabling() {
    MenuRig rig(LNG_ENGLISH);
    rig.menu.setEnabled(QStringLiteral("FileConnectionClose"), false);
    QVERIFY(!rig.menu.isEnabled(QStringLiteral("FileConnectionClose")));
    QVERIFY(!rig.menu.action(QStringLiteral("FileConnectionClose"))->isEnabled());
    rig.menu.setEnabled(QStringLiteral("DeviceConfig"), false);
    QVERIFY(!rig.menu.DeviceConfigList()->isEnabled());
    QVERIFY(!rig.menu.isEnabled(QStringLiteral("NoSuchKey")));
    rig.menu.setEnabled(QStringLiteral("NoSuchKey"), true);
}

// A CMenu that has no bar and has not been built returns null or false for every lookup. Calling
// CreateToolBar without a bar must still create nothing.
void TestMenu::nothingBeforeTheFirstBuild() {
    RecordingCommands commands;
    CMenu menu(commands);
    QVERIFY(!menu.action(QStringLiteral("File")));
    QVERIFY(!menu.DeviceConfigList());
    QVERIFY(!menu.isEnabled(QStringLiteral("File")));
    // Without a command bar the build leaves nothing behind and does not fail.
    menu.CreateToolBar();
    QVERIFY(!menu.action(QStringLiteral("File")));
}

// Each shortcut here matches the commandTable rows. Commands with no shortcut (FileSimulation,
// FileExit, HelpUpdate) have no row.
void TestMenu::keyboardReachesEveryCommand_data() {
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("routine");
    QTest::newRow("configurations") << QKeyCombination(Qt::CTRL, Qt::Key_K) << "MenuFileDeviceConfig";
    QTest::newRow("open") << QKeyCombination(Qt::CTRL, Qt::Key_O) << "MenuFileOpenConnection";
    QTest::newRow("close") << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_O) << "MenuFileCloseConnection";
    QTest::newRow("options") << QKeyCombination(Qt::CTRL, Qt::Key_Comma) << "MenuToolsOptions";
    QTest::newRow("about") << QKeyCombination(Qt::Key_F1) << "MenuHelpAbout";
}

void TestMenu::keyboardReachesEveryCommand() {
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, routine);
    MenuRig rig(LNG_GERMAN);
    // The window is shown and activated, and the test waits for it, because window shortcuts only
    // fire in the active window.
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QTest::keyClick(&rig.window, keys.key(), keys.keyboardModifiers());
    QCOMPARE(rig.commands.calls, QStringList{routine});
}

// In German the Tools menu is "&Extras", the second entry of the menu bar. Alt+E opens it, and
// QTRY_ polls until the popup is visible, since the popup does not appear within the keyClick call
// itself.
void TestMenu::mnemonicOpensItsMenu() {
    MenuRig rig(LNG_GERMAN);
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QMenu* extras = rig.tool(QStringLiteral("Tools"))->dropDownBand()->menu();
    QCOMPARE(rig.window.menuBar()->actions().at(1)->text(), QStringLiteral("&Extras"));
    QTest::keyClick(&rig.window, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(extras->isVisible());
    // Inside the menu the entry's own letter chooses it.
    QTest::keyClick(extras, Qt::Key_O);
    QTRY_COMPARE(rig.commands.calls, QStringList{QStringLiteral("MenuToolsOptions")});
}

void TestMenu::rebuildFromItsOwnMenuClick() {
    MenuRig rig(LNG_GERMAN);
    // The options hook switches to Italian and rebuilds from inside the click on the old Tools
    // menu's own entry.
    rig.commands.onOptions = [&rig] {
        SetLanguage(LNG_ITALIAN);
        rig.menu.CreateToolBar();
    };
    rig.window.show();
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    QTest::keyClick(&rig.window, Qt::Key_E, Qt::AltModifier);
    QMenu* extras = rig.tool(QStringLiteral("Tools"))->dropDownBand()->menu();
    QTRY_VERIFY(extras->isVisible());
    QTest::keyClick(extras, Qt::Key_O);
    QTRY_COMPARE(rig.commands.calls, QStringList{QStringLiteral("MenuToolsOptions")});
    // Any widgets the rebuild scheduled with deleteLater are removed here, after the click has
    // returned. The checks then see only the Italian menus.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(plain(rig.window.menuBar()->actions().at(1)->text()), QStringLiteral("Strumenti"));
    QVERIFY(rig.window.menuBar()->isVisible());
    QVERIFY(rig.bar.band(QStringLiteral("MainToolbar"))->toolBar()->isVisible());
    // The new menus work like the old ones.
    QTest::keyClick(&rig.window, Qt::Key_S, Qt::AltModifier);
    QMenu* strumenti = rig.tool(QStringLiteral("Tools"))->dropDownBand()->menu();
    QTRY_VERIFY(strumenti->isVisible());
    // The hook is cleared so the second Options click only logs, giving two calls in total without
    // another rebuild.
    rig.commands.onOptions = nullptr;
    QTest::keyClick(strumenti, Qt::Key_O);
    QTRY_COMPARE(rig.commands.calls.size(), 2);
}

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
