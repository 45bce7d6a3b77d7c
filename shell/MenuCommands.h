#pragma once

// The main window's commands, as the menus and the toolbar reach them.
class MenuCommands {
public:
    virtual ~MenuCommands() = default;

    virtual void MenuFileDeviceConfig() = 0;
    virtual void MenuFileOpenConnection() = 0;
    virtual void MenuFileCloseConnection() = 0;
    virtual void MenuFileSimulation() = 0;
    virtual void MenuFileExit() = 0;
    virtual void MenuToolsOptions() = 0;
    virtual void MenuHelpUpdate() = 0;
    virtual void MenuHelpAbout() = 0;
};
