#pragma once

#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <memory>

#include "CommandBar.h"
#include "MenuCommands.h"

class QAction;
class QComboBox;
class CActiveToolbar;
class CommandTool;

// The shell's menu bar and toolbar: builds the command table on the command bar in the current language
// and routes every command to the main window.
class CMenu : public QObject {
    Q_OBJECT
public:
    explicit CMenu(MenuCommands& commands, QObject* parent = nullptr);
    ~CMenu() override;

    void setToolBar(CommandBar* bar);
    void setStatusBar(QStatusBar* bar);
    // Builds the tools, menus and bands, or builds them afresh: the configuration list is then empty.
    void CreateToolBar();
    void setInternetUpdateEnabled(bool on);
    void setEnabled(const QString& key, bool enabled);
    bool isEnabled(const QString& key) const;
    QAction* action(const QString& key) const;
    QComboBox* DeviceConfigList() const;

signals:
    void ShowMenuDescription();
    void HideMenuDescription();

private:
    void toolClick(CommandTool* tool);
    CommandTool* tool(const QString& key) const;

    MenuCommands& mCommands;
    QPointer<CommandBar> mBar;
    QPointer<QStatusBar> mStatusBar;
    std::unique_ptr<CActiveToolbar> mManager;
    // The update command's state as last set; a rebuild keeps it.
    int mUpdateEnabled = -1;
};
