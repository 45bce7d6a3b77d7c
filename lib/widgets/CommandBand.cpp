/*
 * Wraps one Qt widget chosen by band type and keeps an ordered list of tools whose actions it
 * mirrors in that widget, in the same order. Tools are held by QPointer, so a deleted tool leaves
 * a null slot until its destroyed signal runs pruneTools. Changes to the list emit
 * contentsChanged, and the docking setters emit dockingChanged only on a real change. The widget
 * is made without a parent, and the destructor hands it to deleteLater.
 */
#include "CommandBand.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "CommandTool.h"

CommandBand::CommandBand(const QString& key, qint32 type, QObject* parent)
    : QObject(parent), mKey(key), mType(type) {
    // Any type other than MenuBar and Toolbar, an unknown one included, gets a QMenu.
    switch (type) {
        case MenuBar:
            mWidget = new QMenuBar();
            break;
        case Toolbar: {
            auto* bar = new QToolBar();
            // The window's saved state finds its toolbars by object name.
            bar->setObjectName(key);
            mWidget = bar;
            break;
        }
        default:
            mWidget = new QMenu();
            break;
    }
}

CommandBand::~CommandBand() {
    for (const QPointer<CommandTool>& tool : std::as_const(mTools)) {
        if (tool && mWidget) mWidget->removeAction(tool->action());
    }
    // Hiding, unnaming and unparenting at once stop the window showing it and free the key's name
    // before deleteLater runs.
    if (mWidget) {
        // The band may go while its own menu or toolbar is still delivering a click.
        mWidget->hide();
        mWidget->setObjectName(QString());
        mWidget->setParent(nullptr);
        mWidget->deleteLater();
    }
}

void CommandBand::setName(const QString& name) {
    mName = name;
    if (mWidget) mWidget->setWindowTitle(name);
    if (QMenu* m = menu()) m->setTitle(name);
}

// Uses isHidden, so a band not hidden on purpose counts as visible even before its window is on
// screen.
bool CommandBand::isVisible() const { return mWidget && !mWidget->isHidden(); }

void CommandBand::setVisible(bool visible) {
    // A popup is opened and closed only through its menu.
    if (mWidget && mType != Popup) mWidget->setVisible(visible);
}

void CommandBand::setAllowHiding(bool allow) {
    mAllowHiding = allow;
    // A band that must stay is not offered in the window's list of toolbars to hide.
    if (QToolBar* bar = toolBar()) bar->toggleViewAction()->setVisible(allow);
}

void CommandBand::setDockingRow(qint32 row) {
    // An unchanged value emits nothing, so the bar does not re-arrange its toolbars for it.
    if (row == mRow) return;
    mRow = row;
    emit dockingChanged();
}

void CommandBand::setDockingColumn(qint32 column) {
    if (column == mColumn) return;
    mColumn = column;
    emit dockingChanged();
}

CommandTool* CommandBand::tool(int index) const {
    return index >= 0 && index < mTools.size() ? mTools.at(index).data() : nullptr;
}

int CommandBand::indexOf(const CommandTool* tool) const {
    for (int i = 0; i < mTools.size(); ++i) {
        if (mTools.at(i) == tool) return i;
    }
    return -1;
}

void CommandBand::insertTool(int index, CommandTool* tool) {
    if (!tool || !mWidget) return;
    // With tools A, B, C, insertTool(2, A) takes A out, lowers index to 1 and puts A before C,
    // giving B, A, C.
    const int existing = indexOf(tool);
    if (existing >= 0) {
        mTools.removeAt(existing);
        mWidget->removeAction(tool->action());
        if (existing < index) --index;
    }
    if (index < 0 || index > mTools.size()) index = mTools.size();
    QAction* before = index < mTools.size() && mTools.at(index) ? mTools.at(index)->action() : nullptr;
    mWidget->insertAction(before, tool->action());
    mTools.insert(index, tool);
    // A tool that goes away leaves the band with it.
    connect(tool, &QObject::destroyed, this, &CommandBand::pruneTools, Qt::UniqueConnection);
    emit contentsChanged();
}

CommandTool* CommandBand::insertSeparator(int index, const QString& key) {
    auto* separator = new CommandTool(key, CommandTool::Separator, this);
    insertTool(index, separator);
    return separator;
}

void CommandBand::removeTool(CommandTool* tool) {
    const int at = indexOf(tool);
    if (at < 0) return;
    mTools.removeAt(at);
    if (mWidget) mWidget->removeAction(tool->action());
    // Only a tool the band owns, such as its own separator, is deleted; tools of the bar's
    // collection are just taken off.
    if (tool->parent() == this) tool->deleteLater();
    emit contentsChanged();
}

void CommandBand::pruneTools() {
    // Walking backwards keeps each removal from shifting entries not yet visited.
    for (int i = mTools.size() - 1; i >= 0; --i) {
        if (!mTools.at(i)) mTools.removeAt(i);
    }
    emit contentsChanged();
}

// Null slots are skipped, so this list can be shorter than count() until pruning runs.
QList<CommandTool*> CommandBand::tools() const {
    QList<CommandTool*> result;
    for (const QPointer<CommandTool>& tool : mTools) {
        if (tool) result.append(tool);
    }
    return result;
}

QMenu* CommandBand::menu() const { return qobject_cast<QMenu*>(mWidget.data()); }
QMenuBar* CommandBand::menuBar() const { return qobject_cast<QMenuBar*>(mWidget.data()); }
QToolBar* CommandBand::toolBar() const { return qobject_cast<QToolBar*>(mWidget.data()); }
