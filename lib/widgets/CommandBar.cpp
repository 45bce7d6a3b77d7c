/*
 * Keeps a collection of tools, found by key without regard to case, and the bands that show them
 * on a main window. addTool wires each tool's action or drop-down list to toolClick and its hover
 * to toolEnter; watchBand makes this object the event filter of band widgets and toolbar buttons,
 * and eventFilter turns leave, hide and menu mouse moves into toolExit and barsExit while mHovered
 * holds the tool under the pointer. Every public member that can fail resets mLastError first and
 * records an error through fail. Toolbars are ordered by docking row and column, and the window
 * state is saved to a file as base64 text.
 */
#include "CommandBar.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSaveFile>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "CommandBand.h"
#include "CommandTool.h"
#include "Mnemonics.h"

namespace {
// Marks the saved arrangement, so that one of another program is not taken for ours.
constexpr int kLayoutVersion = 1;

// Takes the action off every widget that shows it, not only the bar's bands, so a removed tool
// leaves no button or menu entry behind.
void detach(QAction* action) {
    for (QObject* holder : action->associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(holder)) widget->removeAction(action);
    }
}
}  // namespace

// An unknown code still gets a text, for example 42 gives "Error 42".
QString CommandBar::errorDescription(qint32 error) {
    switch (error) {
        case CBE_NONE:
            return QString();
        case CBE_INVALID_VALUE:
            return QStringLiteral("Invalid property value");
        case CBE_ELEMENT_NOT_FOUND:
            return QStringLiteral("Element not found");
        case CBE_KEY_NOT_UNIQUE:
            return QStringLiteral("Key is not unique in collection");
        case CBE_NO_DROPDOWN_BAND:
            return QStringLiteral("The tool has no drop-down band");
        case CBE_NO_WINDOW:
            return QStringLiteral("The command bar has no window");
        case CBE_LAYOUT_FILE:
            return QStringLiteral("The layout file cannot be read or written");
        default:
            return QStringLiteral("Error %1").arg(error);
    }
}

CommandBar::CommandBar(QMainWindow* window, QObject* parent) : QObject(parent), mWindow(window), mWindowWidget(window) {
    // Lets CommandTool pointers travel through queued connections of the bar's signals.
    qRegisterMetaType<CommandTool*>();
}

CommandBar::~CommandBar() {
    // Deleted among the children of its own window: the window's layout is gone already, and the
    // window deletes its menu bar and toolbars itself; reaching into them now would crash.
    if (QWidget* window = mWindowWidget.data(); window && !window->layout()) {
        // Released widgets are left to the window, and clearing mWindow keeps removeBand from
        // calling into the dying window during clear().
        for (CommandBand* band : allBands()) {
            if (band->widget() && band->widget()->parent() == window) band->releaseWidget();
        }
        mWindow.clear();
    }
    clear();
}

// Returns false so that bool members can end with return fail(...); pointer members call it and
// return null.
bool CommandBar::fail(qint32 error) {
    mLastError = error;
    return false;
}

CommandTool* CommandBar::addTool(const QString& key, qint32 type) {
    mLastError = CBE_NONE;
    // Checks run in this order: type, empty key, then duplicate key; "Open" and "open" count as
    // the same key.
    if (!CommandTool::isValidType(type)) {
        fail(CBE_INVALID_VALUE);
        return nullptr;
    }
    if (key.isEmpty()) {
        fail(CBE_INVALID_VALUE);
        return nullptr;
    }
    if (tool(key)) {
        fail(CBE_KEY_NOT_UNIQUE);
        return nullptr;
    }
    auto* created = new CommandTool(key, type, this);
    mTools.append(created);
    // A menu tool reports no click of its own: its drop-down band is watched instead. A separator
    // reports no click either but still reports hovering.
    if (type == CommandTool::Menu) {
        watchBand(created->dropDownBand());
    } else if (type == CommandTool::DropDownList) {
        connect(created->comboBox(), &QComboBox::activated, this,
                [this, created] { emit toolClick(created); });
    } else if (type != CommandTool::Separator) {
        connect(created->action(), &QAction::triggered, this, [this, created] { emit toolClick(created); });
    }
    connect(created->action(), &QAction::hovered, this, [this, created] { hovered(created); });
    // A new caption may change the mnemonics of every band the tool sits on, so all bands are
    // renewed.
    connect(created, &CommandTool::captionChanged, this, [this] {
        for (CommandBand* band : allBands()) refreshMnemonics(band);
    });
    return created;
}

CommandTool* CommandBar::tool(const QString& key) const {
    for (CommandTool* candidate : mTools) {
        if (candidate->key().compare(key, Qt::CaseInsensitive) == 0) return candidate;
    }
    return nullptr;
}

bool CommandBar::removeTool(const QString& key) {
    mLastError = CBE_NONE;
    CommandTool* gone = tool(key);
    if (!gone) return fail(CBE_ELEMENT_NOT_FOUND);
    mTools.removeOne(gone);
    // The band does not delete it, since the bar and not the band is its parent.
    for (CommandBand* band : allBands()) band->removeTool(gone);
    detach(gone->action());
    if (mHovered == gone) mHovered = nullptr;
    // Until it is gone it reports nothing more.
    gone->disconnect(this);
    gone->action()->disconnect(this);
    if (gone->comboBox()) gone->comboBox()->disconnect(this);
    // It may be the very tool whose click is being delivered.
    gone->deleteLater();
    return true;
}

QList<CommandTool*> CommandBar::tools() const { return mTools; }

CommandBand* CommandBar::addBand(const QString& key, qint32 type) {
    mLastError = CBE_NONE;
    // Popup bands are made only by Menu tools, never here.
    if (type != CommandBand::Toolbar && type != CommandBand::MenuBar) {
        fail(CBE_INVALID_VALUE);
        return nullptr;
    }
    if (key.isEmpty()) {
        fail(CBE_INVALID_VALUE);
        return nullptr;
    }
    if (band(key)) {
        fail(CBE_KEY_NOT_UNIQUE);
        return nullptr;
    }
    // The window is checked after the key, so a duplicate key is reported even without a window.
    if (!mWindow) {
        fail(CBE_NO_WINDOW);
        return nullptr;
    }
    auto* created = new CommandBand(key, type, this);
    mBands.append(created);
    if (type == CommandBand::MenuBar) {
        mWindow->setMenuBar(created->menuBar());
    } else {
        mWindow->addToolBar(Qt::TopToolBarArea, created->toolBar());
        // Only toolbars follow docking changes; a new toolbar goes to the end of the top area
        // until its row or column changes.
        connect(created, &CommandBand::dockingChanged, this, &CommandBar::arrangeToolbars);
    }
    // A widget added to a window already on screen stays hidden until it is shown itself.
    created->widget()->show();
    watchBand(created);
    return created;
}

CommandBand* CommandBar::band(const QString& key) const {
    for (CommandBand* candidate : mBands) {
        if (candidate->key().compare(key, Qt::CaseInsensitive) == 0) return candidate;
    }
    return nullptr;
}

bool CommandBar::removeBand(const QString& key) {
    mLastError = CBE_NONE;
    CommandBand* gone = band(key);
    if (!gone) return fail(CBE_ELEMENT_NOT_FOUND);
    // The band's tools stay in the collection; only their place on this band goes.
    mBands.removeOne(gone);
    gone->disconnect(this);
    if (QWidget* widget = gone->widget()) {
        widget->removeEventFilter(this);
        if (mWindow) {
            if (QToolBar* bar = gone->toolBar()) mWindow->removeToolBar(bar);
            if (mWindow->menuWidget() == widget) mWindow->setMenuWidget(nullptr);
        }
    }
    // The band's destructor hides the widget and deletes it later.
    delete gone;
    return true;
}

QList<CommandBand*> CommandBar::bands() const { return mBands; }

void CommandBar::clear() {
    while (!mTools.isEmpty()) removeTool(mTools.constLast()->key());
    while (!mBands.isEmpty()) removeBand(mBands.constLast()->key());
    mLastError = CBE_NONE;
}

void CommandBar::setAutoMnemonics(bool on) {
    mAutoMnemonics = on;
    // Applies at once to every band, drop-down menus included.
    for (CommandBand* band : allBands()) refreshMnemonics(band);
}

QList<CommandBand*> CommandBar::allBands() const {
    // Window bands come first, then the drop-down band of each Menu tool in collection order.
    QList<CommandBand*> result = mBands;
    for (CommandTool* candidate : mTools) {
        if (candidate->dropDownBand()) result.append(candidate->dropDownBand());
    }
    return result;
}

void CommandBar::watchBand(CommandBand* band) {
    if (QWidget* widget = band->widget()) widget->installEventFilter(this);
    connect(band, &CommandBand::contentsChanged, this, [this, band] { bandChanged(band); });
}

void CommandBar::bandChanged(CommandBand* band) {
    // The filter is installed on every button of the toolbar again, so buttons made for newly
    // added tools are covered too.
    refreshMnemonics(band);
    // The buttons a toolbar makes for its tools report when the pointer leaves them.
    if (QToolBar* bar = band->toolBar()) {
        for (CommandTool* shown : band->tools()) {
            if (QWidget* button = bar->widgetForAction(shown->action())) button->installEventFilter(this);
        }
    }
}

void CommandBar::refreshMnemonics(CommandBand* band) {
    // Toolbars keep their captions as set.
    if (band->type() == CommandBand::Toolbar) return;
    QList<CommandTool*> shown;
    QStringList captions;
    for (CommandTool* candidate : band->tools()) {
        // Separators get no text and take no part in choosing mnemonics.
        if (candidate->type() == CommandTool::Separator) continue;
        shown.append(candidate);
        captions.append(candidate->caption());
    }
    // Relies on withMnemonics giving one text per caption, in the same order.
    const QStringList texts = mAutoMnemonics ? withMnemonics(captions) : captions;
    for (int i = 0; i < shown.size(); ++i) shown.at(i)->setDisplayText(texts.at(i));
}

void CommandBar::arrangeToolbars() {
    if (!mWindow) return;
    QList<CommandBand*> toolbars;
    for (CommandBand* candidate : mBands) {
        if (candidate->toolBar()) toolbars.append(candidate);
    }
    // Sorted by row, then column; equal places keep insertion order. With A at (0,1), B at (1,0)
    // and C at (0,0) the result is C, A, a break, then B.
    std::stable_sort(toolbars.begin(), toolbars.end(), [](const CommandBand* a, const CommandBand* b) {
        return a->dockingRow() != b->dockingRow() ? a->dockingRow() < b->dockingRow()
                                                  : a->dockingColumn() < b->dockingColumn();
    });
    QList<bool> hidden;
    for (CommandBand* bandToMove : toolbars) {
        // removeToolBar hides each toolbar, so visibility is noted first: only a toolbar hidden on
        // purpose stays hidden, not one hidden merely because its window is not shown yet.
        hidden.append(bandToMove->toolBar()->isHidden() &&
                      bandToMove->toolBar()->testAttribute(Qt::WA_WState_ExplicitShowHide));
        mWindow->removeToolBar(bandToMove->toolBar());
    }
    // Each docking row is a line of its own.
    for (int i = 0; i < toolbars.size(); ++i) {
        if (i > 0 && toolbars.at(i)->dockingRow() != toolbars.at(i - 1)->dockingRow())
            mWindow->addToolBarBreak(Qt::TopToolBarArea);
        mWindow->addToolBar(Qt::TopToolBarArea, toolbars.at(i)->toolBar());
        toolbars.at(i)->toolBar()->setVisible(!hidden.at(i));
    }
}

void CommandBar::hovered(CommandTool* tool) {
    // Kept so that later leave and mouse move events know which tool the pointer left.
    mHovered = tool;
    emit toolEnter(tool);
}

CommandTool* CommandBar::toolForAction(const QAction* action) const {
    // Only collection tools are searched, so a band's own separator never matches.
    if (!action) return nullptr;
    for (CommandTool* candidate : mTools) {
        if (candidate->action() == action) return candidate;
    }
    return nullptr;
}

bool CommandBar::isBandWidget(const QObject* object) const {
    // Covers drop-down menus as well as the window's bars.
    for (CommandBand* candidate : allBands()) {
        if (candidate->widget() == object) return true;
    }
    return false;
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::StatusTip:
            // Descriptions are ours to show and restore; the window's own status tips would wipe them.
            return true;
        case QEvent::Leave:
            // Leaving a button reports only that tool; the break keeps it from also counting as
            // leaving the bars.
            if (auto* button = qobject_cast<QToolButton*>(watched)) {
                if (CommandTool* left = toolForAction(button->defaultAction())) {
                    if (mHovered == left) mHovered = nullptr;
                    emit toolExit(left);
                }
                break;
            }
            if (isBandWidget(watched)) {
                mHovered = nullptr;
                emit barsExit();
            }
            break;
        case QEvent::Hide:
            // A menu that closes counts as the pointer leaving the bars.
            if (isBandWidget(watched)) {
                mHovered = nullptr;
                emit barsExit();
            }
            break;
        case QEvent::MouseMove:
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && mHovered) {
                // Over a separator or the frame the menu has no current tool any more.
                const QAction* under = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                if (!under || under->isSeparator()) {
                    CommandTool* left = mHovered;
                    mHovered = nullptr;
                    emit toolExit(left);
                }
            }
            break;
        default:
            break;
    }
    // All events except status tips go on to their target.
    return QObject::eventFilter(watched, event);
}

bool CommandBar::saveLayout(const QString& fileName) {
    mLastError = CBE_NONE;
    if (!mWindow) return fail(CBE_NO_WINDOW);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return fail(CBE_LAYOUT_FILE);
    // The state goes out as one base64 line; loadLayout trims the newline before decoding.
    file.write(mWindow->saveState(kLayoutVersion).toBase64());
    file.write("\n");
    if (!file.commit()) return fail(CBE_LAYOUT_FILE);
    return true;
}

bool CommandBar::loadLayout(const QString& fileName) {
    mLastError = CBE_NONE;
    if (!mWindow) return fail(CBE_NO_WINDOW);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return fail(CBE_LAYOUT_FILE);
    const QByteArray state = QByteArray::fromBase64(file.readAll().trimmed());
    // A file that is empty or decodes to nothing, or whose state the window refuses (such as
    // another version), gives CBE_INVALID_VALUE rather than CBE_LAYOUT_FILE.
    if (state.isEmpty() || !mWindow->restoreState(state, kLayoutVersion)) return fail(CBE_INVALID_VALUE);
    return true;
}
