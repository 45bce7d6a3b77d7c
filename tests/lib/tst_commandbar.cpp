/*
 * Tests the command bar that builds a window's menu bar and toolbars out of named tools and bands,
 * together with its helpers for menu mnemonics and the shortcut table. Tools and bands are created
 * through one CommandBar tied to a QMainWindow, and tools are then inserted into bands, a menu
 * tool's drop-down band included. Mnemonics are only applied once a tool's band sits on a menu
 * bar. Clicks from buttons and drop-down lists reach the bar's toolClick signal with the tool as
 * the argument. Removing a tool, clearing the bar and deleting the window must leave no menus,
 * toolbars or click reports behind.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "CommandBand.h"
#include "CommandBar.h"
#include "CommandShortcuts.h"
#include "CommandTool.h"
#include "Mnemonics.h"

// Each *_data slot feeds rows to the test slot of the same name; QtTest runs the private slots in
// the order they are declared.
class TestCommandBar : public QObject {
    Q_OBJECT
private slots:
    void mnemonics_data();
    void mnemonics();
    void shortcutTable_data();
    void shortcutTable();
    void shortcutsAreDistinct();
    void menuCaptionsGetMnemonicsOnTheirBand();
    void removedToolLeavesItsBands();
    void clearEmptiesTheWindowAndAllowsRebuilding();
    void barOwnedByItsWindowGoesWithIt();
    void dropDownListIsNamedAndReportsItsChoice();
    void clickReportsTheTool();
};

// Rows pair the captions of one menu with the captions expected after mnemonics are given out. A
// caption tries word initials first, then any letter, and letters already taken by earlier
// captions are skipped.
void TestCommandBar::mnemonics_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("initials") << QStringList{"File", "Tools", "?"} << QStringList{"&File", "&Tools", "&?"};
    QTest::newRow("German menu bar") << QStringList{"Datei", "Extras", "?"}
                                     << QStringList{"&Datei", "&Extras", "&?"};
    // All three initials are still free, so each caption keeps its first letter.
    QTest::newRow("same initial takes the next word")
        << QStringList{"Open Connection", "Close Connection", "Run Simulation Mode"}
        << QStringList{"&Open Connection", "&Close Connection", "&Run Simulation Mode"};
    // "Verbindung schließen" finds V taken and takes the next word's s. "Simulationsmodus starten"
    // finds both initials taken and falls back to its i. The next caption, with S taken, takes c.
    QTest::newRow("German file menu")
        << QStringList{"Verbindung öffnen", "Verbindung schließen", "Simulationsmodus starten",
                       "Schnittstellenkonfigurationen...", "Beenden"}
        << QStringList{"&Verbindung öffnen", "Verbindung &schließen", "S&imulationsmodus starten",
                       "S&chnittstellenkonfigurationen...", "&Beenden"};
    // "&Open" keeps its own O, and that letter is reserved before any caption is given one, so
    // "Options", although listed first, falls back to p.
    QTest::newRow("kept mnemonic is reserved")
        << QStringList{"Options", "&Open"} << QStringList{"O&ptions", "&Open"};
    // "A" finds a taken because letters compare without case, and it has no other letter, so it
    // stays without a mnemonic.
    QTest::newRow("letters compare without case") << QStringList{"a", "A"} << QStringList{"&a", "A"};
    QTest::newRow("literal ampersand") << QStringList{"R&&D"} << QStringList{"&R&&D"};
    // An empty caption has no letter to mark and must come back unchanged.
    QTest::newRow("empty") << QStringList{""} << QStringList{""};
    QTest::newRow("accents") << QStringList{"Paramètres", "Élément"} << QStringList{"&Paramètres", "&Élément"};
    // "Bb" has only B and b, and both count as taken, so it gets no mnemonic instead of a
    // duplicate.
    QTest::newRow("any letter last") << QStringList{"Baud", "Bits", "Bb"} << QStringList{"&Baud", "B&its", "Bb"};
}

// Checks the assignment and also checks that stripping the added mnemonic gives back the displayed
// caption.
void TestCommandBar::mnemonics() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expected);
    QCOMPARE(withMnemonics(captions), expected);
    // What a screen reader says is the caption as it was.
    for (qsizetype i = 0; i < captions.size(); ++i) {
        // Captions that already carried a mnemonic are skipped, because stripping it would not
        // give the raw caption back. For the others the expected text minus its mnemonic must
        // equal the caption with "&&" read as a single "&".
        if (!hasMnemonic(captions.at(i)))
            QCOMPARE(withoutMnemonic(expected.at(i)), QString(captions.at(i)).replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
}

// Rows map command codes to the key sequence the table gives them. Code 0 and a code absent from
// the table both yield an empty QKeySequence.
void TestCommandBar::shortcutTable_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("interface configurations") << 33 << QKeySequence(Qt::CTRL | Qt::Key_K);
    QTest::newRow("open connection") << 9 << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("close connection") << 15 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    QTest::newRow("options") << 35 << QKeySequence(Qt::CTRL | Qt::Key_Comma);
    QTest::newRow("about") << 27 << QKeySequence(Qt::Key_F1);
    QTest::newRow("none") << 0 << QKeySequence();
    QTest::newRow("unknown") << 99 << QKeySequence();
}

void TestCommandBar::shortcutTable() {
    QFETCH(int, code);
    QFETCH(QKeySequence, keys);
    QCOMPARE(commandShortcutKeys(code), keys);
}

// The sets drop duplicates, so a set smaller than the table means two entries share a code or a
// key sequence. Keys are compared as text.
void TestCommandBar::shortcutsAreDistinct() {
    QSet<int> codes;
    QSet<QString> keys;
    for (const CommandShortcut& entry : commandShortcuts()) {
        codes.insert(entry.code);
        keys.insert(QKeySequence(entry.keys).toString());
        // An Alt combination would collide with the menus' mnemonics.
        QVERIFY(!(entry.keys.keyboardModifiers() & Qt::AltModifier));
    }
    QCOMPARE(codes.size(), commandShortcuts().size());
    QCOMPARE(keys.size(), commandShortcuts().size());
}

// Builds File > Open, Options and checks that mnemonics appear only in the displayed action texts
// and menu title, never in the tool's own caption.
void TestCommandBar::menuCaptionsGetMnemonicsOnTheirBand() {
    QMainWindow window;
    CommandBar bar(&window);
    CommandTool* menu = bar.addTool(QStringLiteral("M"), CommandTool::Menu);
    menu->setCaption(QStringLiteral("File"));
    CommandTool* open = bar.addTool(QStringLiteral("O"), CommandTool::Button);
    open->setCaption(QStringLiteral("Open"));
    CommandTool* other = bar.addTool(QStringLiteral("P"), CommandTool::Button);
    other->setCaption(QStringLiteral("Options"));
    // Open is inserted before Options, so it takes O and Options falls back to p.
    menu->dropDownBand()->insertTool(-1, open);
    menu->dropDownBand()->insertTool(-1, other);
    // Mnemonics are applied only once the menu tool sits on a band of the MenuBar kind, which
    // happens at the next line.
    CommandBand* main = bar.addBand(QStringLiteral("B"), CommandBand::MenuBar);
    main->insertTool(-1, menu);
    QCOMPARE(open->action()->text(), QStringLiteral("&Open"));
    QCOMPARE(other->action()->text(), QStringLiteral("O&ptions"));
    QCOMPARE(menu->dropDownBand()->menu()->title(), QStringLiteral("&File"));
    QCOMPARE(open->caption(), QStringLiteral("Open"));
    // A new caption gets its mnemonic at once.
    open->setCaption(QStringLiteral("Quit"));
    QCOMPARE(open->action()->text(), QStringLiteral("&Quit"));
    // Turning automatic mnemonics off takes the added ampersands back out of texts that were
    // already shown.
    bar.setAutoMnemonics(false);
    QCOMPARE(other->action()->text(), QStringLiteral("Options"));
    // A band of the MenuBar kind supplies the window's own menu bar.
    QCOMPARE(window.menuBar(), main->menuBar());
}

// A tool placed in two bands must disappear from both, from the bar's lookup and from the Qt
// widgets that showed its action.
void TestCommandBar::removedToolLeavesItsBands() {
    QMainWindow window;
    CommandBar bar(&window);
    CommandTool* menu = bar.addTool(QStringLiteral("M"), CommandTool::Menu);
    CommandTool* open = bar.addTool(QStringLiteral("O"), CommandTool::Button);
    menu->dropDownBand()->insertTool(-1, open);
    CommandBand* toolbar = bar.addBand(QStringLiteral("T"), CommandBand::Toolbar);
    toolbar->insertTool(-1, open);
    QAction* action = open->action();
    // The lower-case name still finds the tool added as "O", so tool names compare without case.
    QVERIFY(bar.removeTool(QStringLiteral("o")));
    QVERIFY(!bar.tool(QStringLiteral("O")));
    QCOMPARE(menu->dropDownBand()->count(), 0);
    QCOMPARE(toolbar->count(), 0);
    QVERIFY(!menu->dropDownBand()->menu()->actions().contains(action));
    QVERIFY(!toolbar->toolBar()->actions().contains(action));
    // A second removal finds nothing, returns false and leaves the error code in lastError().
    QVERIFY(!bar.removeTool(QStringLiteral("O")));
    QCOMPARE(bar.lastError(), qint32(CommandBar::CBE_ELEMENT_NOT_FOUND));
    // Until it is deleted, a removed tool reports no click.
    QSignalSpy clicks(&bar, &CommandBar::toolClick);
    action->trigger();
    QCOMPARE(clicks.size(), 0);
}

// Runs the same build twice with the same names. The second round's adds return non-null only if
// clear() released every name and widget of the first.
void TestCommandBar::clearEmptiesTheWindowAndAllowsRebuilding() {
    QMainWindow window;
    CommandBar bar(&window);
    for (int round = 0; round < 2; ++round) {
        CommandTool* menu = bar.addTool(QStringLiteral("M"), CommandTool::Menu);
        QVERIFY(menu);
        CommandBand* main = bar.addBand(QStringLiteral("Main"), CommandBand::MenuBar);
        QVERIFY(main);
        main->insertTool(-1, menu);
        CommandBand* tools = bar.addBand(QStringLiteral("Tools"), CommandBand::Toolbar);
        QVERIFY(tools);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The second round builds on a window already on screen.
        QVERIFY(main->widget()->isVisible());
        QVERIFY(tools->widget()->isVisible());
        QCOMPARE(window.findChildren<QToolBar*>(QStringLiteral("Tools")).size(), 1);
        bar.clear();
        QVERIFY(bar.tools().isEmpty());
        QVERIFY(bar.bands().isEmpty());
        // clear() also takes the menu bar out of the window, so menuWidget() is null at once.
        QVERIFY(!window.menuWidget());
        // The toolbar only leaves the window's children after deferred deletions are processed, so
        // the check below needs this step first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChildren<QToolBar*>().isEmpty());
    }
}

// A bar given its window as parent is deleted while the window is half torn down.
void TestCommandBar::barOwnedByItsWindowGoesWithIt() {
    // Both objects live on the heap because the window, as the bar's parent, deletes the bar, and
    // a stack object would be deleted a second time.
    auto* window = new QMainWindow;
    auto* bar = new CommandBar(window, window);
    CommandTool* menu = bar->addTool(QStringLiteral("M"), CommandTool::Menu);
    bar->addBand(QStringLiteral("Main"), CommandBand::MenuBar)->insertTool(-1, menu);
    bar->addBand(QStringLiteral("Tools"), CommandBand::Toolbar)
        ->insertTool(-1, bar->addTool(QStringLiteral("B"), CommandTool::Button));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // QPointer becomes null when the bar is destroyed, which shows that deleting the window took
    // the bar with it and did not crash while the window's menus and toolbars were going.
    QPointer<CommandBar> watched(bar);
    delete window;
    QVERIFY(!watched);
}

// A drop-down list tool owns a combo box and a label. Its accessible name follows its caption, or
// the label once a label is set, without the mnemonic ampersand.
void TestCommandBar::dropDownListIsNamedAndReportsItsChoice() {
    QMainWindow window;
    CommandBar bar(&window);
    CommandTool* list = bar.addTool(QStringLiteral("L"), CommandTool::DropDownList);
    list->setCaption(QStringLiteral("&Configuration"));
    QVERIFY(list->comboBox());
    QCOMPARE(list->comboBox()->accessibleName(), QStringLiteral("Configuration"));
    CommandBand* toolbar = bar.addBand(QStringLiteral("T"), CommandBand::Toolbar);
    toolbar->insertTool(-1, list);
    // The toolbar shows the list through a widget for its action, and the tool's combo box sits
    // somewhere inside that widget rather than being it.
    QCOMPARE(toolbar->toolBar()->widgetForAction(list->action())->findChild<QComboBox*>(), list->comboBox());
    // A label in front names the list and reaches it by its mnemonic.
    QVERIFY(list->label()->isHidden());
    list->setLabel(QStringLiteral("&Konfigurationen"));
    QVERIFY(!list->label()->isHidden());
    QCOMPARE(list->label()->buddy(), list->comboBox());
    QCOMPARE(list->comboBox()->accessibleName(), QStringLiteral("Konfigurationen"));
    list->comboBox()->addItems({QStringLiteral("a"), QStringLiteral("b")});
    QSignalSpy clicks(&bar, &CommandBar::toolClick);
    // Emitting activated with index 1 stands for a user choosing "b". One toolClick carrying the
    // list tool must follow.
    emit list->comboBox()->activated(1);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<CommandTool*>(), list);
}

// A button that sits in no band still reports its click through the bar, with the tool as the
// signal's first argument.
void TestCommandBar::clickReportsTheTool() {
    QMainWindow window;
    CommandBar bar(&window);
    CommandTool* open = bar.addTool(QStringLiteral("O"), CommandTool::Button);
    QSignalSpy clicks(&bar, &CommandBar::toolClick);
    open->action()->trigger();
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<CommandTool*>(), open);
}

// QTEST_MAIN creates a full QApplication because the tests build widgets. The moc include is
// needed because Q_OBJECT is declared in this source file.
QTEST_MAIN(TestCommandBar)
#include "tst_commandbar.moc"
