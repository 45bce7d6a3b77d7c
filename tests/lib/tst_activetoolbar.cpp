/*
 * Tests CActiveToolbar, a manager that builds buttons, menus, toolbars and menu bars on a
 * CommandBar, reports failures through LastError, LastErrorDescription and the Error signal, and
 * shows tool descriptions in a status bar. It also keeps a list of windows in a chosen menu and
 * saves and restores the bars' layout. Rig gives most tests a main window with its bar and a
 * manager wired to both, so each test starts from the same state. contents() reads a band's own
 * tool list and shown() reads its widget's actions, both in the same comma notation, so one
 * expected string checks the model and what is on screen. Tests that depend on real pointer,
 * keyboard or window behaviour show a window and wait until it is exposed.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

#include "CActiveToolbar.h"
#include "CommandBand.h"
#include "CommandBar.h"
#include "CommandTool.h"

namespace {
// A main window with its command bar and a manager on it.
struct Rig {
    // The window is declared first so it exists when the bar is built with it as parent; members
    // are destroyed in reverse order, so the manager goes before the bar and the window it points
    // at.
    QMainWindow window;
    CommandBar bar{&window};
    CActiveToolbar manager;

    // The bar and status bar are set before any tool is added, because building calls on a manager
    // without a bar fail with ATE_NO_TBR_REFERENCE.
    Rig() {
        manager.setActiveToolBar(&bar);
        manager.setStatusBar(window.statusBar());
    }

    // Places a tool at the top level of the bar (empty parent key) and uses the key as its caption
    // too; returns null when the bar refuses it, for example on a duplicate key.
    CommandTool* button(const QString& key, const QString& description = QString()) {
        CActiveToolbar::ToolOptions options;
        options.strDescription = description;
        return manager.AddTool(QString(), key, CommandTool::Button, key, options);
    }
};

// A band's contents as text: keys, and "|" for a separator.
QString contents(const CommandBand* band) {
    QStringList items;
    for (const CommandTool* tool : band->tools())
        items.append(tool->type() == CommandTool::Separator ? QStringLiteral("|") : tool->key());
    return items.join(QLatin1Char(','));
}

// What the band's widget shows, in the same notation.
QString shown(const CommandBand* band) {
    QStringList items;
    for (const QAction* action : band->widget()->actions())
        items.append(action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return items.join(QLatin1Char(','));
}

// Sends a synthetic Leave event straight to the widget, so no real pointer movement or visible
// window is needed.
void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Counts files whose names start with Tlb in the temporary folder; the layout test compares this
// count before and after GetLayout and SetLayout.
int layoutFilesLeft() {
    return QDir(QDir::tempPath()).entryList({QStringLiteral("Tlb*")}, QDir::Files).size();
}
}  // namespace

class TestActiveToolbar : public QObject {
    Q_OBJECT
private slots:
    void errorNumbersAndDescriptions_data();
    void errorNumbersAndDescriptions();
    void everyBuildingMemberNeedsTheBar_data();
    void everyBuildingMemberNeedsTheBar();
    void statusBarMustBeAStatusBar();
    void menuAddToolOnAButtonChangesNothing();
    void separatorWalk_data();
    void separatorWalk();
    void separatorWalkContinuesAMenu();
    void addToolSetsPropertiesAndPlacesOnParent();
    void addSeparatorAtPosition();
    void duplicateKeyIsTheBarsError();
    void descriptionsRestoreTheStateBeforeTheFirstTool_data();
    void descriptionsRestoreTheStateBeforeTheFirstTool();
    void toolWithoutDescriptionLeavesTheStatusBar();
    void menuStatusTipsDoNotWipeTheDescription();
    void toolbarButtonReportsEnterAndExit();
    void pointerOnASeparatorIsOffTheTool();
    void destroyedManagerRestoresTheStatusBar();
    void windowList();
    void windowListWithoutOtherEntriesHasNoSeparator();
    void windowListClickActivatesTheWindow();
    void layoutRoundTripRestoresAHiddenToolbar();
    void unfitLayoutLeavesTheBars();
    void toolbarsOfTwoRowsGetALineEach();
    void toolbarVisibilityAsAsked_data();
    void toolbarVisibilityAsAsked();
};

// Each row pairs an error number with its text; the test also checks that the number is one of the
// three named constants, so the text table and the constants are held together.
void TestActiveToolbar::errorNumbersAndDescriptions_data() {
    QTest::addColumn<qint32>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("toolbar") << qint32(-2147221503) << "ActiveBar reference not exists";
    QTest::newRow("status bar") << qint32(-2147221502) << "The reference is no StatusBar-referenz";
    QTest::newRow("menu tool") << qint32(-2147221501) << "This is no menu-tool";
}

void TestActiveToolbar::errorNumbersAndDescriptions() {
    QFETCH(qint32, number);
    QFETCH(QString, description);
    QCOMPARE(CActiveToolbar::errorDescription(number), description);
    const QList<qint32> names = {CActiveToolbar::ATE_NO_TBR_REFERENCE, CActiveToolbar::ATE_NO_SBR_REFERENCE,
                                 CActiveToolbar::ATE_NO_MENU_TOOL};
    QVERIFY(names.contains(number));
}

// Every call runs on a manager that has no bar; "raises" tells whether it must set
// ATE_NO_TBR_REFERENCE and emit Error exactly once, or leave LastError at 0 and emit nothing.
void TestActiveToolbar::everyBuildingMemberNeedsTheBar_data() {
    QTest::addColumn<std::function<void(CActiveToolbar&)>>("call");
    QTest::addColumn<bool>("raises");
    // A null window goes to both window-list calls: adding must still report the missing bar,
    // while removing must pass without any error.
    QWidget* form = nullptr;
    QTest::newRow("AddTool") << std::function([](CActiveToolbar& m) {
        // A failing QVERIFY here records the failure and only returns from the lambda, so the
        // checks on LastError and the signal still run.
        QVERIFY(!m.AddTool(QString(), QStringLiteral("A"), CommandTool::Button, QStringLiteral("A")));
    }) << true;
    QTest::newRow("MenuAddTool") << std::function([](CActiveToolbar& m) {
        m.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A")});
    }) << true;
    QTest::newRow("AddSeparator") << std::function([](CActiveToolbar& m) {
        m.AddSeparator(QStringLiteral("M"), QStringLiteral("S"));
    }) << true;
    QTest::newRow("AddToolbar") << std::function([](CActiveToolbar& m) {
        QVERIFY(!m.AddToolbar(QStringLiteral("T"), QStringLiteral("T"), true, true, 1, 1, 1, 1));
    }) << true;
    QTest::newRow("AddMenubar") << std::function([](CActiveToolbar& m) {
        QVERIFY(!m.AddMenubar(QStringLiteral("B"), QStringLiteral("B"), 1, 1, 1, 1));
    }) << true;
    QTest::newRow("WindowListAdd") << std::function([form](CActiveToolbar& m) { m.WindowListAdd(form); })
                                   << true;
    QTest::newRow("GetLayout") << std::function([](CActiveToolbar& m) { QVERIFY(m.GetLayout().isEmpty()); })
                               << true;
    QTest::newRow("SetLayout") << std::function([](CActiveToolbar& m) { m.SetLayout(QStringLiteral("x")); })
                               << true;
    QTest::newRow("WindowListMenu") << std::function([](CActiveToolbar& m) {
        m.setWindowListMenu(QStringLiteral("M"));
    }) << false;
    QTest::newRow("WindowListRemove")
        << std::function([form](CActiveToolbar& m) { m.WindowListRemove(form); }) << false;
    QTest::newRow("WindowListClear") << std::function([](CActiveToolbar& m) { m.WindowListClear(); })
                                     << false;
}

void TestActiveToolbar::everyBuildingMemberNeedsTheBar() {
    QFETCH(std::function<void(CActiveToolbar&)>, call);
    QFETCH(bool, raises);
    CActiveToolbar manager;
    QSignalSpy errors(&manager, &CActiveToolbar::Error);
    call(manager);
    QCOMPARE(manager.LastError(), raises ? qint32(CActiveToolbar::ATE_NO_TBR_REFERENCE) : 0);
    QCOMPARE(errors.size(), raises ? 1 : 0);
    if (raises) {
        QCOMPARE(manager.LastErrorDescription(), QStringLiteral("ActiveBar reference not exists"));
        // The Error signal carries the error number as its first argument.
        QCOMPARE(errors.at(0).at(0).toInt(), qint32(CActiveToolbar::ATE_NO_TBR_REFERENCE));
    }
}

// A QLabel is not a QStatusBar, so it is refused with ATE_NO_SBR_REFERENCE and the earlier status
// bar stays; the later valid call shows that a success resets LastError to 0.
void TestActiveToolbar::statusBarMustBeAStatusBar() {
    Rig rig;
    QStatusBar* before = rig.manager.StatusBar();
    QLabel label;
    rig.manager.setStatusBar(&label);
    QCOMPARE(rig.manager.LastError(), qint32(CActiveToolbar::ATE_NO_SBR_REFERENCE));
    QCOMPARE(rig.manager.LastErrorDescription(), QStringLiteral("The reference is no StatusBar-referenz"));
    QCOMPARE(rig.manager.StatusBar(), before);

    QStatusBar other;
    rig.manager.setStatusBar(&other);
    QCOMPARE(rig.manager.LastError(), 0);
    QCOMPARE(rig.manager.StatusBar(), &other);
}

// A is a button, not a menu, so the call is refused; neither action ends up on any widget, which
// shows that nothing was placed before the check.
void TestActiveToolbar::menuAddToolOnAButtonChangesNothing() {
    Rig rig;
    rig.button(QStringLiteral("A"));
    rig.button(QStringLiteral("B"));
    rig.manager.MenuAddTool(QStringLiteral("A"), {QStringLiteral("B")});
    QCOMPARE(rig.manager.LastError(), qint32(CActiveToolbar::ATE_NO_MENU_TOOL));
    QCOMPARE(rig.manager.LastErrorDescription(), QStringLiteral("This is no menu-tool"));
    QVERIFY(rig.bar.tool(QStringLiteral("A"))->action()->associatedObjects().isEmpty());
    QVERIFY(rig.bar.tool(QStringLiteral("B"))->action()->associatedObjects().isEmpty());
}

// Every pattern runs for each target, and a null key marks a separator: a leading mark stays, a
// trailing one is dropped, two in a row become one, and marks alone give an empty band.
void TestActiveToolbar::separatorWalk_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C"), none;
    for (const QString& target :
         {QStringLiteral("menu"), QStringLiteral("toolbar"), QStringLiteral("menubar")}) {
        // The target name prefixes each row name, so the seven patterns stay distinct across the
        // three targets.
        const QByteArray t = target.toUtf8() + ": ";
        QTest::newRow(t + "plain") << target << QStringList{a, b, c} << "A,B,C";
        QTest::newRow(t + "between") << target << QStringList{a, none, b, none, c} << "A,|,B,|,C";
        // A leading mark separates the new tools from what the band already holds.
        QTest::newRow(t + "leading") << target << QStringList{none, a, b} << "|,A,B";
        QTest::newRow(t + "trailing") << target << QStringList{a, b, none} << "A,B";
        QTest::newRow(t + "double") << target << QStringList{a, none, none, b} << "A,|,B";
        QTest::newRow(t + "only missing") << target << QStringList{none, none} << "";
        QTest::newRow(t + "empty") << target << QStringList{} << "";
    }
}

void TestActiveToolbar::separatorWalk() {
    QFETCH(QString, target);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);
    Rig rig;
    // For the menu-bar target the three tools are made menus; the other targets take buttons.
    for (const QString& key : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        rig.manager.AddTool(QString(), key,
                            target == QLatin1String("menubar") ? CommandTool::Menu : CommandTool::Button,
                            key);
    CommandBand* band = nullptr;
    if (target == QLatin1String("menu")) {
        rig.manager.AddTool(QString(), QStringLiteral("M"), CommandTool::Menu, QStringLiteral("Menu"));
        rig.manager.MenuAddTool(QStringLiteral("M"), keys);
        // The menu's entries live in the drop-down band of tool M, not in a band returned by
        // MenuAddTool.
        band = rig.bar.tool(QStringLiteral("M"))->dropDownBand();
    } else if (target == QLatin1String("toolbar")) {
        band = rig.manager.AddToolbar(QStringLiteral("T"), QStringLiteral("Tools"), true, true, 1, 1, 1, 1,
                                      keys);
    } else {
        band = rig.manager.AddMenubar(QStringLiteral("B"), QStringLiteral("Menu bar"), 1, 1, 1, 1, keys);
    }
    QCOMPARE(rig.manager.LastError(), 0);
    QVERIFY(band);
    QCOMPARE(contents(band), expected);
    QCOMPARE(shown(band), expected);
    // Each separator made by the walk gets the key "Separator", whatever its position.
    for (const CommandTool* tool : band->tools()) {
        if (tool->type() == CommandTool::Separator) QCOMPARE(tool->key(), QStringLiteral("Separator"));
    }
}

// The first call ends with a mark, which is dropped ("A"); the second starts with one, which
// separates B from A, giving "A,|,B" with a single separator.
void TestActiveToolbar::separatorWalkContinuesAMenu() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("M"), CommandTool::Menu, QStringLiteral("Menu"));
    rig.button(QStringLiteral("A"));
    rig.button(QStringLiteral("B"));
    rig.manager.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A"), QString()});
    rig.manager.MenuAddTool(QStringLiteral("M"), {QString(), QStringLiteral("B")});
    QCOMPARE(contents(rig.bar.tool(QStringLiteral("M"))->dropDownBand()), QStringLiteral("A,|,B"));
    // An unknown key is the bar's error; the keys before it stay.
    rig.manager.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("Nope")});
    QCOMPARE(rig.manager.LastError(), qint32(CommandBar::CBE_ELEMENT_NOT_FOUND));
}

// A parent menu File already holds First, so the index of 0 in the options must put Open ahead of
// it, giving "Open,First".
void TestActiveToolbar::addToolSetsPropertiesAndPlacesOnParent() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("File"), CommandTool::Menu, QStringLiteral("File"));
    rig.manager.AddTool(QStringLiteral("File"), QStringLiteral("First"), CommandTool::Button,
                        QStringLiteral("First"));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    CActiveToolbar::ToolOptions options;
    options.strCategory = QStringLiteral("Cat");
    options.strGroup = QStringLiteral("Grp");
    options.strToolTip = QStringLiteral("Tip");
    options.strDescription = QStringLiteral("Long description");
    options.blnEnabled = false;
    options.enmShortcut = 9;
    options.enmMenuVisibility = 2;
    options.blnRecentlyUsed = false;
    options.enmDisplayStyle = 3;
    options.intIndex = 0;
    options.Picture = QIcon(red);
    CommandTool* tool = rig.manager.AddTool(QStringLiteral("File"), QStringLiteral("Open"),
                                            CommandTool::Button, QStringLiteral("Open"), options);
    QVERIFY(tool);
    QCOMPARE(rig.manager.LastError(), 0);
    QCOMPARE(tool->caption(), QStringLiteral("Open"));
    QCOMPARE(tool->category(), QStringLiteral("Cat"));
    QCOMPARE(tool->group(), QStringLiteral("Grp"));
    // The tool reports its tip with a trailing space while its action shows "Tip"; both forms are
    // checked.
    QCOMPARE(tool->toolTip(), QStringLiteral("Tip "));
    QCOMPARE(tool->action()->toolTip(), QStringLiteral("Tip"));
    QCOMPARE(tool->description(), QStringLiteral("Long description"));
    QVERIFY(!tool->isEnabled());
    QCOMPARE(tool->shortcut(), 9);
    // The numeric shortcut 9 must reach the action as a real key sequence, not only as a stored
    // number.
    QVERIFY(!tool->action()->shortcut().isEmpty());
    QCOMPARE(tool->menuVisibility(), 2);
    QVERIFY(!tool->recentlyUsed());
    QCOMPARE(tool->displayStyle(), 3);
    QVERIFY(!tool->action()->icon().isNull());
    QCOMPARE(contents(rig.bar.tool(QStringLiteral("File"))->dropDownBand()), QStringLiteral("Open,First"));

    // A menu takes no shortcut.
    options.intIndex = -1;
    // The options still carry shortcut 9, yet the menu reports 0.
    CommandTool* menu = rig.manager.AddTool(QString(), QStringLiteral("Sub"), CommandTool::Menu,
                                            QStringLiteral("Sub"), options);
    QCOMPARE(menu->shortcut(), 0);

    // A parent without a drop-down band is the bar's error.
    QVERIFY(!rig.manager.AddTool(QStringLiteral("Open"), QStringLiteral("X"), CommandTool::Button,
                                 QStringLiteral("X")));
    // Open is a button and has no drop-down band, so it cannot be a parent.
    QCOMPARE(rig.manager.LastError(), qint32(CommandBar::CBE_NO_DROPDOWN_BAND));
}

// The separator goes to position 1, between A and B, under its own key "Mine" and with the given
// group rather than the default "Separator".
void TestActiveToolbar::addSeparatorAtPosition() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("M"), CommandTool::Menu, QStringLiteral("Menu"));
    rig.button(QStringLiteral("A"));
    rig.button(QStringLiteral("B"));
    rig.manager.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("B")});
    rig.manager.AddSeparator(QStringLiteral("M"), QStringLiteral("Mine"), QStringLiteral("Cat"),
                             QStringLiteral("Grp"), 1);
    CommandBand* band = rig.bar.tool(QStringLiteral("M"))->dropDownBand();
    QCOMPARE(shown(band), QStringLiteral("A,|,B"));
    QCOMPARE(band->tool(1)->key(), QStringLiteral("Mine"));
    QCOMPARE(band->tool(1)->group(), QStringLiteral("Grp"));
}

// A second tool with key A is refused with CBE_KEY_NOT_UNIQUE; 42 is not a tool type the bar
// accepts, giving CBE_INVALID_VALUE.
void TestActiveToolbar::duplicateKeyIsTheBarsError() {
    Rig rig;
    QVERIFY(rig.button(QStringLiteral("A")));
    QVERIFY(!rig.button(QStringLiteral("A")));
    QCOMPARE(rig.manager.LastError(), qint32(CommandBar::CBE_KEY_NOT_UNIQUE));
    QVERIFY(!rig.manager.AddTool(QString(), QStringLiteral("Z"), 42, QStringLiteral("Z")));
    QCOMPARE(rig.manager.LastError(), qint32(CommandBar::CBE_INVALID_VALUE));
}

// Rows vary the status bar before the first hover (no message, or "Ready") and how the menu is
// left (a Leave event on the menu, or the menu closing).
void TestActiveToolbar::descriptionsRestoreTheStateBeforeTheFirstTool_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("throughMenuLeave");
    QTest::newRow("panels, pointer leaves the menu") << QString() << true;
    QTest::newRow("panels, menu closes") << QString() << false;
    QTest::newRow("simple text, pointer leaves the menu") << QStringLiteral("Ready") << true;
    QTest::newRow("simple text, menu closes") << QStringLiteral("Ready") << false;
}

// Hovering A and then B replaces the message each time without a HideDescription between them; on
// leaving, the message from before A returns with a single HideDescription.
void TestActiveToolbar::descriptionsRestoreTheStateBeforeTheFirstTool() {
    QFETCH(QString, before);
    QFETCH(bool, throughMenuLeave);
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("M"), CommandTool::Menu, QStringLiteral("Menu"));
    rig.button(QStringLiteral("A"), QStringLiteral("About A"));
    rig.button(QStringLiteral("B"), QStringLiteral("About B"));
    rig.manager.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("B")});
    QMenu* menu = rig.bar.tool(QStringLiteral("M"))->dropDownBand()->menu();
    QStatusBar* status = rig.window.statusBar();
    // With no message before, the restored message must be empty, not the last description.
    if (!before.isEmpty()) status->showMessage(before);
    QSignalSpy show(&rig.manager, &CActiveToolbar::ShowDescription);
    QSignalSpy hide(&rig.manager, &CActiveToolbar::HideDescription);

    rig.bar.tool(QStringLiteral("A"))->action()->hover();
    QCOMPARE(status->currentMessage(), QStringLiteral("About A"));
    rig.bar.tool(QStringLiteral("B"))->action()->hover();
    QCOMPARE(status->currentMessage(), QStringLiteral("About B"));
    QCOMPARE(show.size(), 2);
    QCOMPARE(hide.size(), 0);

    if (throughMenuLeave) {
        leave(menu);
    } else {
        // Showing and hiding the menu takes the closing path instead of the pointer leaving it.
        menu->show();
        menu->hide();
    }
    QCOMPARE(status->currentMessage(), before);
    QCOMPARE(hide.size(), 1);
    // Nothing saved any more: a second exit restores nothing.
    leave(menu);
    QCOMPARE(hide.size(), 1);
}

// A tool without a description emits no ShowDescription and leaves "Ready" in place.
void TestActiveToolbar::toolWithoutDescriptionLeavesTheStatusBar() {
    Rig rig;
    rig.button(QStringLiteral("A"));
    rig.window.statusBar()->showMessage(QStringLiteral("Ready"));
    QSignalSpy show(&rig.manager, &CActiveToolbar::ShowDescription);
    rig.bar.tool(QStringLiteral("A"))->action()->hover();
    QCOMPARE(rig.window.statusBar()->currentMessage(), QStringLiteral("Ready"));
    QCOMPARE(show.size(), 0);
}

// Here the menu is opened from the real menu bar and driven by keys, which is the path where the
// window itself receives the menu's status tips.
void TestActiveToolbar::menuStatusTipsDoNotWipeTheDescription() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("M"), CommandTool::Menu, QStringLiteral("Menu"));
    rig.button(QStringLiteral("A"), QStringLiteral("About A"));
    rig.button(QStringLiteral("B"), QStringLiteral("About B"));
    rig.manager.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("B")});
    rig.manager.AddMenubar(QStringLiteral("Main"), QStringLiteral("Main"), 1, 1, 1, 1, {QStringLiteral("M")});
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.window.statusBar()->showMessage(QStringLiteral("Ready"));
    QMenu* menu = rig.bar.tool(QStringLiteral("M"))->dropDownBand()->menu();
    // Opened from the menu bar, the menu sends its tools' status tips on to the window.
    rig.window.menuBar()->setActiveAction(rig.bar.tool(QStringLiteral("M"))->action());
    // The menu must be on screen before key clicks reach it.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // The keyboard moves through the menu as the pointer would.
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), rig.bar.tool(QStringLiteral("A"))->action());
    QCOMPARE(rig.window.statusBar()->currentMessage(), QStringLiteral("About A"));
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(rig.window.statusBar()->currentMessage(), QStringLiteral("About B"));
    QTest::keyClick(menu, Qt::Key_Escape);
    // Escape closes the menu and the message from before it opened returns.
    QCOMPARE(rig.window.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

// A synthetic enter event on the toolbar's button shows A's description; leaving emits toolExit
// once and leaves an empty message, since nothing was shown before.
void TestActiveToolbar::toolbarButtonReportsEnterAndExit() {
    Rig rig;
    rig.button(QStringLiteral("A"), QStringLiteral("About A"));
    CommandBand* band = rig.manager.AddToolbar(QStringLiteral("T"), QStringLiteral("T"), true, true, 1, 1, 1,
                                               1, {QStringLiteral("A")});
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QWidget* button = band->toolBar()->widgetForAction(rig.bar.tool(QStringLiteral("A"))->action());
    QVERIFY(qobject_cast<QToolButton*>(button));
    QSignalSpy exits(&rig.bar, &CommandBar::toolExit);
    // The enter event carries local, window and global positions; the global one is mapped from
    // the button so the point lies on it.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(button, &enter);
    QCOMPARE(rig.window.statusBar()->currentMessage(), QStringLiteral("About A"));
    leave(button);
    QCOMPARE(exits.size(), 1);
    QCOMPARE(rig.window.statusBar()->currentMessage(), QString());
}

// Moving the pointer from A onto the separator must clear A's description, just as leaving the
// tool would.
void TestActiveToolbar::pointerOnASeparatorIsOffTheTool() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("M"), CommandTool::Menu, QStringLiteral("Menu"));
    rig.button(QStringLiteral("A"), QStringLiteral("About A"));
    rig.button(QStringLiteral("B"), QStringLiteral("About B"));
    rig.manager.MenuAddTool(QStringLiteral("M"), {QStringLiteral("A"), QString(), QStringLiteral("B")});
    QMenu* menu = rig.bar.tool(QStringLiteral("M"))->dropDownBand()->menu();
    menu->popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // The separator sits at index 1 because the keys were A, a mark, then B.
    QAction* separator = menu->actions().at(1);
    QVERIFY(separator->isSeparator());
    rig.bar.tool(QStringLiteral("A"))->action()->hover();
    QCOMPARE(rig.window.statusBar()->currentMessage(), QStringLiteral("About A"));
    const QPointF onSeparator = menu->actionGeometry(separator).center();
    QMouseEvent move(QEvent::MouseMove, onSeparator, menu->mapToGlobal(onSeparator), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
    QCOMPARE(rig.window.statusBar()->currentMessage(), QString());
    menu->hide();
}

// The spy is made after the hover, so it counts only the HideDescription from the destructor,
// which must also bring back "Ready".
void TestActiveToolbar::destroyedManagerRestoresTheStatusBar() {
    QMainWindow window;
    CommandBar bar(&window);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto manager = std::make_unique<CActiveToolbar>();
    manager->setActiveToolBar(&bar);
    manager->setStatusBar(window.statusBar());
    CActiveToolbar::ToolOptions options;
    options.strDescription = QStringLiteral("About A");
    manager->AddTool(QString(), QStringLiteral("A"), CommandTool::Button, QStringLiteral("A"), options);
    bar.tool(QStringLiteral("A"))->action()->hover();
    QSignalSpy hide(manager.get(), &CActiveToolbar::HideDescription);
    manager.reset();
    QCOMPARE(hide.size(), 1);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

// The list goes into the Window menu after its own entry Cascade, with a separator between them.
void TestActiveToolbar::windowList() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("Window"), CommandTool::Menu, QStringLiteral("Window"));
    rig.manager.AddTool(QStringLiteral("Window"), QStringLiteral("Cascade"), CommandTool::Button,
                        QStringLiteral("Cascade"));
    rig.manager.setWindowListMenu(QStringLiteral("Window"));
    CommandBand* band = rig.bar.tool(QStringLiteral("Window"))->dropDownBand();
    QWidget first, second;
    first.setWindowTitle(QStringLiteral("First"));
    second.setWindowTitle(QStringLiteral("Second"));
    // A window key is "ID_WINDOWLIST_" followed by a number; mid(14) skips that 14-character
    // prefix and the number must not be 0.
    const QString k1 = CActiveToolbar::windowKey(&first), k2 = CActiveToolbar::windowKey(&second);
    QVERIFY(k1.startsWith(QStringLiteral("ID_WINDOWLIST_")));
    QVERIFY(k1.mid(14).toULongLong() != 0);
    // An entry is ticked when its tool is checked; only the most recently added window is ticked.
    const auto ticked = [&rig](const QString& key) { return rig.bar.tool(key)->isChecked(); };

    rig.manager.WindowListAdd(&first);
    QCOMPARE(contents(band), QStringLiteral("Cascade,|,") + k1);
    QCOMPARE(rig.bar.tool(k1)->caption(), QStringLiteral("First"));
    QCOMPARE(rig.bar.tool(k1)->group(), QStringLiteral("ID_WINDOWLIST_"));
    // The separator takes the list's group as well, which lets it go with the list.
    QCOMPARE(band->tool(1)->group(), QStringLiteral("ID_WINDOWLIST_"));
    QVERIFY(ticked(k1));

    rig.manager.WindowListAdd(&second);
    QCOMPARE(contents(band), QStringLiteral("Cascade,|,%1,%2").arg(k1, k2));
    QVERIFY(!ticked(k1));
    QVERIFY(ticked(k2));
    QCOMPARE(rig.manager.WindowCount(), 2);

    // Adding a window again only moves the tick.
    rig.manager.WindowListAdd(&first);
    QCOMPARE(contents(band), QStringLiteral("Cascade,|,%1,%2").arg(k1, k2));
    QVERIFY(ticked(k1));
    QVERIFY(!ticked(k2));
    QCOMPARE(rig.manager.WindowCount(), 2);

    rig.manager.WindowListRemove(&second);
    QVERIFY(!rig.bar.tool(k2));
    QCOMPARE(rig.manager.WindowCount(), 1);
    // Removing a window that is no longer listed is no error and leaves the count at 1.
    rig.manager.WindowListRemove(&second);
    QCOMPARE(rig.manager.WindowCount(), 1);
    QCOMPARE(rig.manager.LastError(), 0);

    // The last window takes its separator with it.
    rig.manager.WindowListRemove(&first);
    QCOMPARE(contents(band), QStringLiteral("Cascade"));

    rig.manager.WindowListAdd(&first);
    rig.manager.WindowListAdd(&second);
    // Clearing removes entries and separator from both the band's tool list and its widget.
    rig.manager.WindowListClear();
    QCOMPARE(contents(band), QStringLiteral("Cascade"));
    QCOMPARE(shown(band), QStringLiteral("Cascade"));
    QCOMPARE(rig.manager.WindowCount(), 0);
    QVERIFY(!rig.bar.tool(k1));
    // After a clear the list starts afresh, separator and all.
    rig.manager.WindowListAdd(&second);
    QCOMPARE(contents(band), QStringLiteral("Cascade,|,") + k2);
}

// The Window menu holds nothing else, so the first entry has no separator before it.
void TestActiveToolbar::windowListWithoutOtherEntriesHasNoSeparator() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("Window"), CommandTool::Menu, QStringLiteral("Window"));
    rig.manager.setWindowListMenu(QStringLiteral("Window"));
    QWidget first;
    rig.manager.WindowListAdd(&first);
    QCOMPARE(contents(rig.bar.tool(QStringLiteral("Window"))->dropDownBand()),
             CActiveToolbar::windowKey(&first));
    // Without a window-list menu nothing happens, and nothing is raised.
    rig.manager.setWindowListMenu(QStringLiteral("Missing"));
    QWidget second;
    rig.manager.WindowListAdd(&second);
    QCOMPARE(rig.manager.LastError(), 0);
    QVERIFY(!rig.bar.tool(CActiveToolbar::windowKey(&second)));
}

// Triggering an entry must make its window the active one.
void TestActiveToolbar::windowListClickActivatesTheWindow() {
    Rig rig;
    rig.manager.AddTool(QString(), QStringLiteral("Window"), CommandTool::Menu, QStringLiteral("Window"));
    rig.manager.setWindowListMenu(QStringLiteral("Window"));
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.manager.WindowListAdd(&other);
    rig.window.activateWindow();
    // QTRY_COMPARE polls because window activation is completed asynchronously by the window
    // system.
    QTRY_COMPARE(QApplication::activeWindow(), &rig.window);
    rig.bar.tool(CActiveToolbar::windowKey(&other))->action()->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
}

// The layout is taken while the toolbar is hidden and applied after it is shown again, so the
// toolbar must end up hidden, both its widget and its band.
void TestActiveToolbar::layoutRoundTripRestoresAHiddenToolbar() {
    Rig rig;
    rig.button(QStringLiteral("A"));
    CommandBand* band = rig.manager.AddToolbar(QStringLiteral("T"), QStringLiteral("T"), true, true, 1, 1, 1,
                                               1, {QStringLiteral("A")});
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    const int filesBefore = layoutFilesLeft();
    band->setVisible(false);
    const QString layout = rig.manager.GetLayout();
    QCOMPARE(rig.manager.LastError(), 0);
    QVERIFY(!layout.isEmpty());
    band->setVisible(true);
    QVERIFY(band->toolBar()->isVisible());

    rig.manager.SetLayout(layout);
    QCOMPARE(rig.manager.LastError(), 0);
    QVERIFY(!band->toolBar()->isVisible());
    QVERIFY(!band->isVisible());
    // GetLayout and SetLayout must leave no extra Tlb files behind in the temporary folder.
    QCOMPARE(layoutFilesLeft(), filesBefore);
}

// A string that is no layout raises no error and changes no bar.
void TestActiveToolbar::unfitLayoutLeavesTheBars() {
    Rig rig;
    CommandBand* band =
        rig.manager.AddToolbar(QStringLiteral("T"), QStringLiteral("T"), true, true, 1, 1, 1, 1);
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.manager.SetLayout(QStringLiteral("not a layout"));
    QCOMPARE(rig.manager.LastError(), 0);
    QVERIFY(band->toolBar()->isVisible());
}

// S gets 2 and F gets 1 as the first number after the two flags; although S is added first, F must
// lie above it and a toolbar break must come before S.
void TestActiveToolbar::toolbarsOfTwoRowsGetALineEach() {
    Rig rig;
    CommandBand* second =
        rig.manager.AddToolbar(QStringLiteral("S"), QStringLiteral("S"), true, true, 2, 1, 1, 1);
    CommandBand* first =
        rig.manager.AddToolbar(QStringLiteral("F"), QStringLiteral("F"), true, true, 1, 1, 1, 1);
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QVERIFY(first->toolBar()->geometry().top() < second->toolBar()->geometry().top());
    QVERIFY(rig.window.toolBarBreak(second->toolBar()));
}

// Each case runs before and after the window is first shown, since a toolbar's visibility can be
// set differently once the window is on screen.
void TestActiveToolbar::toolbarVisibilityAsAsked_data() {
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("allowHiding");
    QTest::addColumn<bool>("windowShownFirst");
    QTest::addColumn<bool>("expected");
    for (bool shownFirst : {false, true}) {
        const QByteArray when = shownFirst ? "window on screen, " : "window not yet shown, ";
        QTest::newRow(when + "visible") << true << true << shownFirst << true;
        QTest::newRow(when + "hidden") << false << true << shownFirst << false;
        // Visibility is only set where the operator may hide the band.
        QTest::newRow(when + "hidden but not hideable") << false << false << shownFirst << true;
    }
}

void TestActiveToolbar::toolbarVisibilityAsAsked() {
    QFETCH(bool, visible);
    QFETCH(bool, allowHiding);
    QFETCH(bool, windowShownFirst);
    QFETCH(bool, expected);
    Rig rig;
    if (windowShownFirst) {
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    }
    // The band under test asks for row 2, and a second toolbar on row 1 is added after it.
    CommandBand* band =
        rig.manager.AddToolbar(QStringLiteral("T"), QStringLiteral("T"), visible, allowHiding, 2, 1, 1, 1);
    rig.manager.AddToolbar(QStringLiteral("U"), QStringLiteral("U"), true, true, 1, 1, 1, 1);
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QCOMPARE(band->toolBar()->isVisible(), expected);
    // The toggle action for the band is offered only where hiding is allowed.
    QCOMPARE(band->toolBar()->toggleViewAction()->isVisible(), allowHiding);
}

QTEST_MAIN(TestActiveToolbar)
#include "tst_activetoolbar.moc"
