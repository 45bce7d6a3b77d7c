/*
 * Puts a command-bar control behind one object: it adds tools, separators, toolbars and menu bars
 * by key, shows a hovered tool's description in a status bar and puts back what was there, keeps a
 * list of open windows in a chosen menu, and saves or loads the layout as text. setActiveToolBar
 * must come first, since the building calls otherwise raise ATE_NO_TBR_REFERENCE. Descriptions
 * appear only after setStatusBar, and the window list only after setWindowListMenu. Each public
 * call clears the last error, so lastError and its description tell only of the latest call, and
 * each failure is also sent out through the Error signal.
 */
#include "CActiveToolbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QWidget>

#include "CommandBand.h"
#include "CommandBar.h"
#include "CommandTool.h"

namespace {
// Marks the keys of window entries and of their separator; isWindowEntry,
// removeWindowListSeparatorIfAlone and WindowListClear find them by this prefix alone.
const QString kWindowListPrefix = QStringLiteral("ID_WINDOWLIST_");

// The status bar shows either its panels (0) or one text over the whole bar (1).
constexpr qint32 kStylePanels = 0;
constexpr qint32 kStyleSimpleText = 1;

// A separator keyed with the prefix is not an entry, so only the window buttons count.
bool isWindowEntry(const CommandTool* tool) {
    return tool->type() != CommandTool::Separator && tool->key().startsWith(kWindowListPrefix);
}

// QTemporaryFile replaces the trailing XXXXXX with characters that make the name unique in the
// temporary folder.
QString temporaryLayoutTemplate() { return QDir(QDir::tempPath()).filePath(QStringLiteral("TlbXXXXXX")); }
}  // namespace

// Only the three own codes are handled here; any other number gets CommandBar's text, so the bar's
// CBE codes and these share one numbering.
QString CActiveToolbar::errorDescription(qint32 error) {
    switch (error) {
        case ATE_NO_TBR_REFERENCE:
            return QStringLiteral("ActiveBar reference not exists");
        case ATE_NO_SBR_REFERENCE:
            return QStringLiteral("The reference is no StatusBar-referenz");
        case ATE_NO_MENU_TOOL:
            return QStringLiteral("This is no menu-tool");
        default:
            return CommandBar::errorDescription(error);
    }
}

CActiveToolbar::CActiveToolbar(QObject* parent) : QObject(parent) {}

CActiveToolbar::~CActiveToolbar() {
    // A description still showing would otherwise stay in the status bar for good.
    toolExit();
}

// For example, a window at address 4096 gets the key ID_WINDOWLIST_4096, so adding the same window
// again finds its entry instead of making a second one.
QString CActiveToolbar::windowKey(const QWidget* form) {
    // The window's address identifies it for as long as it lives.
    return kWindowListPrefix + QString::number(reinterpret_cast<quintptr>(form));
}

void CActiveToolbar::clearError() {
    mLastError = 0;
    mLastErrorDescription.clear();
}

void CActiveToolbar::raise(qint32 number) {
    mLastError = number;
    mLastErrorDescription = errorDescription(number);
    emit Error(mLastError, mLastErrorDescription);
}

// Passes on the bar's own code when it has one; otherwise it raises a generic not-found.
void CActiveToolbar::raiseControlError() {
    raise(mBar && mBar->lastError() != CommandBar::CBE_NONE ? mBar->lastError()
                                                            : CommandBar::CBE_ELEMENT_NOT_FOUND);
}

bool CActiveToolbar::checkBar() {
    if (mBar) return true;
    raise(ATE_NO_TBR_REFERENCE);
    return false;
}

// Cuts every connection from the previous bar to this object first, so its signals stop arriving.
// barsExit also restores the status bar. A null bar leaves no bar, and later calls raise
// ATE_NO_TBR_REFERENCE.
void CActiveToolbar::setActiveToolBar(CommandBar* bar) {
    clearError();
    if (mBar) mBar->disconnect(this);
    mBar = bar;
    if (!bar) return;
    connect(bar, &CommandBar::toolEnter, this, &CActiveToolbar::toolEnter);
    connect(bar, &CommandBar::toolExit, this, &CActiveToolbar::toolExit);
    connect(bar, &CommandBar::barsExit, this, &CActiveToolbar::toolExit);
    connect(bar, &CommandBar::toolClick, this, &CActiveToolbar::toolClick);
}

// An object that is not a QStatusBar raises an error and leaves the earlier status bar in place.
void CActiveToolbar::setStatusBar(QObject* pobjStatusbar) {
    clearError();
    auto* statusBar = qobject_cast<QStatusBar*>(pobjStatusbar);
    if (!statusBar) {
        raise(ATE_NO_SBR_REFERENCE);
        return;
    }
    mStatusBar = statusBar;
}

CommandTool* CActiveToolbar::AddTool(const QString& strParent, const QString& strKey, qint32 ssType,
                                     const QString& strCaption) {
    return AddTool(strParent, strKey, ssType, strCaption, ToolOptions());
}

// An empty strParent leaves the tool in the bar but in no band, ready to be placed later by
// MenuAddTool or a band's tool list.
CommandTool* CActiveToolbar::AddTool(const QString& strParent, const QString& strKey, qint32 ssType,
                                     const QString& strCaption, const ToolOptions& options) {
    clearError();
    if (!checkBar()) return nullptr;
    CommandTool* tool = mBar->addTool(strKey, ssType);
    if (!tool) {
        raiseControlError();
        return nullptr;
    }
    tool->setCaption(strCaption);
    tool->setCategory(options.strCategory);
    tool->setGroup(options.strGroup);
    tool->setToolTip(options.strToolTip + QLatin1Char(' '));
    tool->setDescription(options.strDescription);
    tool->setEnabled(options.blnEnabled);
    // Menu tools never get a shortcut, whatever options holds.
    if (ssType != CommandTool::Menu) tool->setShortcut(options.enmShortcut);
    tool->setMenuVisibility(options.enmMenuVisibility);
    tool->setRecentlyUsed(options.blnRecentlyUsed);
    tool->setDisplayStyle(options.enmDisplayStyle);
    // A null picture leaves the tool's current picture unchanged.
    if (!options.Picture.isNull()) tool->setPicture(options.Picture);
    if (!options.PictureDown.isNull()) tool->setPictureDown(options.PictureDown);
    if (!options.PictureDisabled.isNull()) tool->setPictureDisabled(options.PictureDisabled);
    if (!options.PictureDownDisabled.isNull()) tool->setPictureDownDisabled(options.PictureDownDisabled);
    if (!strParent.isEmpty()) {
        CommandTool* parentTool = mBar->tool(strParent);
        if (!parentTool) {
            raise(CommandBar::CBE_ELEMENT_NOT_FOUND);
            return nullptr;
        }
        if (!parentTool->dropDownBand()) {
            raise(CommandBar::CBE_NO_DROPDOWN_BAND);
            return nullptr;
        }
        // intIndex is the position in the parent's drop-down band.
        parentTool->dropDownBand()->insertTool(options.intIndex, tool);
    }
    return tool;
}

// The listed tools must already exist in the bar; an empty key in the list stands for a separator.
void CActiveToolbar::MenuAddTool(const QString& strMenuID, const QStringList& vntToolsID) {
    clearError();
    if (!checkBar()) return;
    CommandTool* menu = mBar->tool(strMenuID);
    if (!menu) {
        raise(CommandBar::CBE_ELEMENT_NOT_FOUND);
        return;
    }
    if (menu->type() != CommandTool::Menu) {
        raise(ATE_NO_MENU_TOOL);
        return;
    }
    addTools(menu->dropDownBand(), vntToolsID);
}

// Runs of empty keys give at most one separator, and only before a following tool. For example,
// {"", "a", "", "", "b", ""} gives separator, a, separator, b. An unknown key raises and stops,
// and tools inserted before it stay.
void CActiveToolbar::addTools(CommandBand* band, const QStringList& vntToolsID) {
    bool separatorPending = false;
    for (const QString& key : vntToolsID) {
        if (key.isEmpty()) {
            separatorPending = true;
            continue;
        }
        CommandTool* tool = mBar->tool(key);
        if (!tool) {
            raise(CommandBar::CBE_ELEMENT_NOT_FOUND);
            return;
        }
        if (separatorPending) {
            band->insertSeparator(-1, QStringLiteral("Separator"));
            separatorPending = false;
        }
        band->insertTool(-1, tool);
    }
    // A separator pending after the last tool would end the band with a line: it is dropped.
}

void CActiveToolbar::AddSeparator(const QString& strParent, const QString& strKey, const QString& strCategory,
                                  const QString& strGroup, qint32 intIndex) {
    clearError();
    if (!checkBar()) return;
    CommandTool* parentTool = mBar->tool(strParent);
    if (!parentTool) {
        raise(CommandBar::CBE_ELEMENT_NOT_FOUND);
        return;
    }
    if (!parentTool->dropDownBand()) {
        raise(CommandBar::CBE_NO_DROPDOWN_BAND);
        return;
    }
    CommandTool* separator = parentTool->dropDownBand()->insertSeparator(intIndex, strKey);
    separator->setCategory(strCategory);
    separator->setGroup(strGroup);
}

CommandBand* CActiveToolbar::AddToolbar(const QString& strKey, const QString& strname, bool blnVisible,
                                        bool blnAllowHiding, qint32 lngRow, qint32 lngColumn,
                                        qint32 enmDockedFlag, qint32 enmDockedStatus,
                                        const QStringList& vntToolsID) {
    return buildBand(CommandBand::Toolbar, strKey, strname, blnVisible, blnAllowHiding, lngRow, lngColumn,
                     enmDockedFlag, enmDockedStatus, vntToolsID);
}

// Menu bars are always hideable. The visible flag is never applied to them, since buildBand sets
// it only for toolbars.
CommandBand* CActiveToolbar::AddMenubar(const QString& strKey, const QString& strname, qint32 lngRow,
                                        qint32 lngColumn, qint32 enmDockedFlag, qint32 enmDockedStatus,
                                        const QStringList& vntToolsID) {
    return buildBand(CommandBand::MenuBar, strKey, strname, true, true, lngRow, lngColumn, enmDockedFlag,
                     enmDockedStatus, vntToolsID);
}

CommandBand* CActiveToolbar::buildBand(qint32 bandType, const QString& strKey, const QString& strname,
                                       bool blnVisible, bool blnAllowHiding, qint32 lngRow, qint32 lngColumn,
                                       qint32 enmDockedFlag, qint32 enmDockedStatus,
                                       const QStringList& vntToolsID) {
    clearError();
    if (!checkBar()) return nullptr;
    CommandBand* band = mBar->addBand(strKey, bandType);
    if (!band) {
        raiseControlError();
        return nullptr;
    }
    band->setName(strname);
    band->setAllowHiding(blnAllowHiding);
    // A toolbar that cannot be hidden keeps the band's own visibility and ignores blnVisible.
    if (bandType == CommandBand::Toolbar && blnAllowHiding) band->setVisible(blnVisible);
    band->setDockingRow(lngRow);
    band->setDockingColumn(lngColumn);
    band->setDockedFlag(enmDockedFlag);
    band->setDockedStatus(enmDockedStatus);
    addTools(band, vntToolsID);
    return band;
}

// The status bar's message is saved only on the first described tool; mSavedStyle of -1 means
// nothing is saved. An empty message is remembered as the panels style, so the exit clears the
// message rather than showing an empty text.
void CActiveToolbar::toolEnter(CommandTool* tool) {
    if (!mStatusBar || !tool || tool->description().isEmpty()) return;
    // Moving from one described tool to the next keeps what was saved at the first.
    if (mSavedStyle == -1) {
        mSavedText = mStatusBar->currentMessage();
        mSavedStyle = mSavedText.isEmpty() ? kStylePanels : kStyleSimpleText;
    }
    mStatusBar->showMessage(tool->description());
    emit ShowDescription();
}

// Without a saved state this does nothing, so the destructor, barsExit and toolExit can all call
// it more than once.
void CActiveToolbar::toolExit() {
    if (!mStatusBar || mSavedStyle == -1) return;
    if (mSavedStyle == kStyleSimpleText)
        mStatusBar->showMessage(mSavedText);
    else
        mStatusBar->clearMessage();
    mSavedStyle = -1;
    mSavedText.clear();
    emit HideDescription();
}

void CActiveToolbar::toolClick(CommandTool* tool) {
    // Clicks are ignored while WindowListAdd is setting ticks. A key with no recorded window
    // yields null and does nothing, and so does a window that is already active.
    if (mUpdating || !tool || !isWindowEntry(tool)) return;
    QWidget* window = mWindows.value(tool->key());
    if (!window || window == QApplication::activeWindow()) return;
    window->activateWindow();
    window->raise();
    window->setFocus(Qt::OtherFocusReason);
}

void CActiveToolbar::setWindowListMenu(const QString& menuKey) { mWindowListMenu = menuKey; }

// With no menu key set, or no tool of that key, every window-list call finds no band and does
// nothing.
CommandBand* CActiveToolbar::windowListBand() const {
    if (!mBar || mWindowListMenu.isEmpty()) return nullptr;
    CommandTool* menu = mBar->tool(mWindowListMenu);
    return menu ? menu->dropDownBand() : nullptr;
}

// A separator is put in only when the menu already has items and no window entry yet, so the
// windows form their own group under them. For a window that is already listed, only the tick
// moves. A failed addTool returns without raising.
void CActiveToolbar::WindowListAdd(QWidget* pForm) {
    clearError();
    if (!checkBar()) return;
    CommandBand* band = windowListBand();
    if (!pForm || !band) return;
    const QString key = windowKey(pForm);
    CommandTool* entry = mBar->tool(key);
    if (!entry) {
        bool hasWindows = false;
        for (CommandTool* tool : band->tools()) hasWindows = hasWindows || isWindowEntry(tool);
        if (band->count() > 0 && !hasWindows)
            band->insertSeparator(-1, kWindowListPrefix)->setGroup(kWindowListPrefix);
        entry = mBar->addTool(key, CommandTool::Button);
        if (!entry) return;
        entry->setCaption(pForm->windowTitle());
        entry->setGroup(kWindowListPrefix);
        band->insertTool(-1, entry);
        mWindows.insert(key, pForm);
        ++mWindowCount;
    }
    // The tick marks the window just added or activated, and it alone.
    mUpdating = true;
    for (CommandTool* tool : band->tools()) {
        if (isWindowEntry(tool)) tool->setChecked(tool == entry);
    }
    mUpdating = false;
}

// Works without checkBar and raises nothing. A form that was never listed leaves the count
// unchanged, because the call returns before the decrement.
void CActiveToolbar::WindowListRemove(QWidget* pForm) {
    clearError();
    if (!mBar || !pForm) return;
    const QString key = windowKey(pForm);
    if (!mBar->tool(key)) return;
    mBar->removeTool(key);
    mWindows.remove(key);
    --mWindowCount;
    removeWindowListSeparatorIfAlone();
}

// The separators are removed only when no window entry is left in the band.
void CActiveToolbar::removeWindowListSeparatorIfAlone() {
    CommandBand* band = windowListBand();
    if (!band) return;
    const QList<CommandTool*> tools = band->tools();
    for (const CommandTool* tool : tools) {
        if (isWindowEntry(tool)) return;
    }
    for (CommandTool* tool : tools) {
        if (tool->type() == CommandTool::Separator && tool->key().startsWith(kWindowListPrefix))
            band->removeTool(tool);
    }
}

// Window separators belong to the band and are removed from it; entries are removed from the bar
// as a whole, so their keys become free again.
void CActiveToolbar::WindowListClear() {
    clearError();
    CommandBand* band = windowListBand();
    if (!band) return;
    for (CommandTool* tool : band->tools()) {
        if (!tool->key().startsWith(kWindowListPrefix)) continue;
        if (tool->type() == CommandTool::Separator)
            band->removeTool(tool);
        else
            mBar->removeTool(tool->key());
    }
    mWindows.clear();
    mWindowCount = 0;
}

// The bar saves only to a path, so the layout goes through a temporary file that is deleted when
// file goes out of scope. It is closed before saveLayout so the bar writes the file by name. Any
// failure after checkBar returns an empty string without raising.
QString CActiveToolbar::GetLayout() {
    clearError();
    if (!checkBar()) return QString();
    QTemporaryFile file(temporaryLayoutTemplate());
    if (!file.open()) return QString();
    file.close();
    if (!mBar->saveLayout(file.fileName())) return QString();
    QFile saved(file.fileName());
    if (!saved.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(saved.readAll());
}

// The text is written as UTF-8 and the file closed before loadLayout, so the bar reads the whole
// text from disk.
void CActiveToolbar::SetLayout(const QString& strLayout) {
    clearError();
    if (!checkBar()) return;
    QTemporaryFile file(temporaryLayoutTemplate());
    if (!file.open()) return;
    file.write(strLayout.toUtf8());
    file.close();
    // A layout that does not fit leaves the bars as they are.
    mBar->loadLayout(file.fileName());
}
