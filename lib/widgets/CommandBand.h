#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "lumoralibwidgets_export.h"

class QMenu;
class QMenuBar;
class QToolBar;
#include <QWidget>
class CommandTool;

// A row of tools: a toolbar or the menu bar of the main window, or the drop-down band of a menu tool.
// Separators placed on a band belong to it; other tools belong to the bar's tool collection.
class LUMORALIBWIDGETS_EXPORT CommandBand : public QObject {
    Q_OBJECT
public:
    enum BandType : qint32 {
        Toolbar = 0,
        MenuBar = 1,
        Popup = 2,
    };

    CommandBand(const QString& key, qint32 type, QObject* parent = nullptr);
    ~CommandBand() override;

    QString key() const { return mKey; }
    qint32 type() const { return mType; }

    QString name() const { return mName; }
    void setName(const QString& name);
    bool isVisible() const;
    void setVisible(bool visible);
    // Whether the operator may hide the band (toolbars only).
    bool allowHiding() const { return mAllowHiding; }
    void setAllowHiding(bool allow);
    qint32 dockingRow() const { return mRow; }
    void setDockingRow(qint32 row);
    qint32 dockingColumn() const { return mColumn; }
    void setDockingColumn(qint32 column);
    qint32 dockedFlag() const { return mDockedFlag; }
    void setDockedFlag(qint32 flag) { mDockedFlag = flag; }
    qint32 dockedStatus() const { return mDockedStatus; }
    void setDockedStatus(qint32 status) { mDockedStatus = status; }

    int count() const { return mTools.size(); }
    CommandTool* tool(int index) const;
    int indexOf(const CommandTool* tool) const;
    // Places the tool before position `index`; an index out of range appends. A tool already on the
    // band moves.
    void insertTool(int index, CommandTool* tool);
    // A new separator owned by the band.
    CommandTool* insertSeparator(int index, const QString& key);
    // Takes the tool off the band; a separator of the band is deleted.
    void removeTool(CommandTool* tool);
    QList<CommandTool*> tools() const;

    QWidget* widget() const { return mWidget; }
    // Leaves the widget to the window that owns it: the window is going and deletes it itself.
    void releaseWidget() { mWidget = nullptr; }
    QMenu* menu() const;
    QMenuBar* menuBar() const;
    QToolBar* toolBar() const;

signals:
    // Tools were added or moved: menus then renew their mnemonics.
    void contentsChanged();
    void dockingChanged();

private:
    void pruneTools();

    QString mKey;
    qint32 mType;
    QString mName;
    bool mAllowHiding = true;
    qint32 mRow = 0;
    qint32 mColumn = 0;
    qint32 mDockedFlag = 0;
    qint32 mDockedStatus = 0;
    QList<QPointer<CommandTool>> mTools;
    QPointer<QWidget> mWidget;
};
