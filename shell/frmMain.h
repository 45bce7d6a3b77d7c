#pragma once

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "CAppConfig.h"
#include "CDevices.h"
#include "CInstalledModules.h"
#include "CMenu.h"
#include "CommandBar.h"
#include "MenuCommands.h"
#include "MessagePresenter.h"
#include "ModuleTip.h"

class AddIn;
class CConnectionController;
class CDriver;
class CTracer;
class ClassFactory;
class Clock;
class ConnectionPanel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class frmMonitor;
class frmSplash;
struct ConnectionState;
struct ShellMessage;

// The shell's main window: it owns the driver, the connection, the menus, the module list and the
// status bar for the whole run, and carries out every command of the menus and the toolbar.
class frmMain : public QMainWindow, public MenuCommands {
    Q_OBJECT

public:
    // What the window works with; tests give their own.
    struct Seams {
        Clock* clock = nullptr;                 // required
        MessagePresenter* presenter = nullptr;  // none: message boxes over this window
        ClassFactory* factory = nullptr;  // required: the add-ins (and, without createDriver, the driver)
        // The shell's one driver; none: the class factory's.
        std::function<std::unique_ptr<CDriver>()> createDriver;
        // The command line after the program's name.
        QStringList arguments;
        // Hands an address to the browser; none: QDesktopServices.
        std::function<void(const QUrl&)> openUrl;
        // Where the monitor's log goes; empty: the program's folder, else the user's data folder.
        QString monitorProgramFolder;
        QString monitorDataFolder;
    };

    explicit frmMain(Seams seams, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start sequence up to a ready window (the program shows it afterwards). False when the
    // program has to end: the configuration could not be loaded, which the operator was told.
    bool Load();

    // MenuCommands
    void MenuFileDeviceConfig() override;
    void MenuFileOpenConnection() override;
    void MenuFileCloseConnection() override;
    void MenuFileSimulation() override;
    void MenuFileExit() override;
    void MenuToolsOptions() override;
    void MenuHelpUpdate() override;
    void MenuHelpAbout() override;

    // Launches the module list's selected add-in, as a double-click or Enter does.
    void RunModule();

    CMenu* menu() const { return mMenu; }
    CConnectionController* controller() const { return mController.get(); }
    CDriver* driver() const { return mDriver.get(); }
    CTracer* tracer() const { return mTracer.get(); }
    frmMonitor* monitor() const;
    QListWidget* modules() const { return lvwModules; }
    ConnectionPanel* connectionPanel() const { return mConnectionPanel; }
    QLabel* datePanel() const { return mDatePanel; }
    QLabel* timePanel() const { return mTimePanel; }
    const CInstalledModules& installedModules() const { return mInstalledModules; }
    // The module list's images by key ("#" + module ID).
    const QHash<QString, QIcon>& moduleImages() const { return imlModules; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu();
    void InitStatusBar();
    void LoadModuleList();
    QPixmap fallbackModulePicture() const;
    QIcon moduleIcon(QPixmap picture) const;
    void layoutModuleItems();
    void fillDeviceConfigCombo();
    void FillDeviceConfigList();
    void SetConnection(bool open, bool simulation);
    void showState(const ConnectionState& state);
    void updateDateTime();
    void startMonitor();
    void showModuleTip(const QPoint& position);
    std::unique_ptr<AddIn> CreateAddIn(const QListWidgetItem* item);
    MessageAnswer present(const ShellMessage& message);
    MessageAnswer present(const Message& message);
    void Unload();

    Seams mSeams;
    std::unique_ptr<MessagePresenter> mOwnPresenter;
    CAppConfig gclsAppConfig;
    CDevices gclsDevices;
    CInstalledModules mInstalledModules;
    std::unique_ptr<CDriver> mDriver;
    std::unique_ptr<CConnectionController> mController;
    std::unique_ptr<CTracer> mTracer;
    QPointer<frmMonitor> mMonitor;
    QPointer<frmSplash> mSplash;
    QPointer<CommandBar> tbrMain;
    QPointer<CMenu> mMenu;
    QListWidget* lvwModules = nullptr;
    QHash<QString, QIcon> imlModules;
    ModuleTip ttpMain;
    ConnectionPanel* mConnectionPanel = nullptr;
    QLabel* mDatePanel = nullptr;
    QLabel* mTimePanel = nullptr;
    QTimer* mDateTimeTimer = nullptr;
    bool mLoaded = false;
    bool mRunningModule = false;
    bool mUnloaded = false;
};
