#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "lumoralibwidgets_export.h"

class QAction;
#include <QMainWindow>
class CommandBand;
class CommandTool;

// The command bar of a main window: a collection of tools keyed by name, and bands that show them — the
// window's menu bar, its toolbars and the menus the tools drop down. Reports clicks and where the pointer
// rests, and saves the arrangement of the toolbars.
class LUMORALIBWIDGETS_EXPORT CommandBar : public QObject {
    Q_OBJECT
public:
    // The bar's own errors; a failing call returns null or false and leaves these behind.
    enum CommandBarError : qint32 {
        CBE_NONE = 0,
        CBE_INVALID_VALUE = 380,
        CBE_ELEMENT_NOT_FOUND = 35601,
        CBE_KEY_NOT_UNIQUE = 35602,
        CBE_NO_DROPDOWN_BAND = 35603,
        CBE_NO_WINDOW = 35604,
        CBE_LAYOUT_FILE = 35605,
    };
    static QString errorDescription(qint32 error);

    explicit CommandBar(QMainWindow* window, QObject* parent = nullptr);
    ~CommandBar() override;

    QMainWindow* window() const { return mWindow; }

    // Tools. A key is unique in the collection; separators live on their bands only.
    CommandTool* addTool(const QString& key, qint32 type);
    CommandTool* tool(const QString& key) const;
    bool removeTool(const QString& key);
    QList<CommandTool*> tools() const;

    // Bands: a toolbar or a menu bar of the window.
    CommandBand* addBand(const QString& key, qint32 type);
    CommandBand* band(const QString& key) const;
    bool removeBand(const QString& key);
    QList<CommandBand*> bands() const;

    // Removes every tool and band.
    void clear();

    // Gives menu captions without one a mnemonic of their own among their neighbours (default on).
    bool autoMnemonics() const { return mAutoMnemonics; }
    void setAutoMnemonics(bool on);

    // The arrangement of the toolbars (place, visibility) as text in a file.
    bool saveLayout(const QString& fileName);
    bool loadLayout(const QString& fileName);

    qint32 lastError() const { return mLastError; }
    QString lastErrorDescription() const { return errorDescription(mLastError); }

signals:
    void toolClick(CommandTool* tool);
    // The pointer (or the keyboard in a menu) came to rest on a tool.
    void toolEnter(CommandTool* tool);
    void toolExit(CommandTool* tool);
    // The pointer left the menus and toolbars, or a menu closed.
    void barsExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fail(qint32 error);
    void watchBand(CommandBand* band);
    void bandChanged(CommandBand* band);
    void refreshMnemonics(CommandBand* band);
    void arrangeToolbars();
    void hovered(CommandTool* tool);
    CommandTool* toolForAction(const QAction* action) const;
    bool isBandWidget(const QObject* object) const;
    QList<CommandBand*> allBands() const;

    QPointer<QMainWindow> mWindow;
    // The same window, looked at while it may be half destroyed and no longer a QMainWindow.
    QPointer<QWidget> mWindowWidget;
    QList<CommandTool*> mTools;
    QList<CommandBand*> mBands;
    QPointer<CommandTool> mHovered;
    bool mAutoMnemonics = true;
    qint32 mLastError = CBE_NONE;
};
