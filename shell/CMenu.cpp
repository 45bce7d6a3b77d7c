/*
 * Builds the shell's command bar from the kCommands table and sends its clicks back to
 * MenuCommands. CreateToolBar makes a fresh CActiveToolbar and registers every tool, with captions
 * from the shell texts in the current language. It then arranges the File, Tools and Help menus,
 * the menu bar and the toolbar. setToolBar and setStatusBar may come before or after it; each
 * hands its bar to the manager when one exists. Clicks arrive through CommandBar::toolClick and
 * are matched by key against the same table.
 */
#include "CMenu.h"

#include <QAction>
#include <QComboBox>

#include "CActiveToolbar.h"
#include "CommandBand.h"
#include "CommandTool.h"
#include "FStr.h"
#include "Mnemonics.h"
#include "ShellIcons.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"

namespace {
// One command of the menu bar and toolbar. A command with a caption number `text` has its tooltip and
// description under the next two numbers, unless it is a menu title.
struct MenuCommand {
    const char* key;
    qint32 type;
    // The caption's text number; 0 for the drop-down list, whose caption is set in CreateToolBar.
    int text;
    const char* picture;
    bool enabled;
    // A code of the command bar's shortcut table; 0 is none.
    qint32 shortcut;
    // Called on the main window when the tool is clicked; null for the menu titles and the list,
    // which toolClick passes over.
    void (MenuCommands::*routine)();
};

// Tools are registered in this order.
const MenuCommand kCommands[] = {
    {"File", CommandTool::Menu, 191, nullptr, true, 0, nullptr},
    {"FileConnectionConfig", CommandTool::Button, 201, "DEVICE_CONFIG", true, 33,
     &MenuCommands::MenuFileDeviceConfig},
    {"FileConnectionOpen", CommandTool::Button, 211, "CONNECT", true, 9,
     &MenuCommands::MenuFileOpenConnection},
    {"FileConnectionClose", CommandTool::Button, 221, "DISCONNECT", true, 15,
     &MenuCommands::MenuFileCloseConnection},
    {"FileSimulation", CommandTool::Button, 224, "SIMULATION", true, 0, &MenuCommands::MenuFileSimulation},
    {"FileExit", CommandTool::Button, 231, nullptr, true, 0, &MenuCommands::MenuFileExit},
    {"Tools", CommandTool::Menu, 192, nullptr, true, 0, nullptr},
    {"ToolsOptions", CommandTool::Button, 244, nullptr, true, 35, &MenuCommands::MenuToolsOptions},
    {"Help", CommandTool::Menu, 193, nullptr, true, 0, nullptr},
    {"HelpUpdate", CommandTool::Button, 251, nullptr, false, 0, &MenuCommands::MenuHelpUpdate},
    {"HelpAbout", CommandTool::Button, 261, nullptr, true, 27, &MenuCommands::MenuHelpAbout},
    {"DeviceConfig", CommandTool::DropDownList, 0, nullptr, true, 0, nullptr},
};

const QString kDeviceConfig = QStringLiteral("DeviceConfig");
const QString kHelpUpdate = QStringLiteral("HelpUpdate");
// The list's text on the command bar and the name it is read out by: the same idea as the configuration
// list of the configurations window, in the operator's language.
constexpr int kDeviceConfigName = 711;

// The language is read at each call, so a rebuild uses the language current at that time.
QString text(int number) { return FStr(shellTexts(), GetLanguage(), number); }
}  // namespace

CMenu::CMenu(MenuCommands& commands, QObject* parent) : QObject(parent), mCommands(commands) {}

CMenu::~CMenu() = default;

void CMenu::setToolBar(CommandBar* bar) {
    // Drops every connection from the old bar to this object, so its clicks no longer arrive here.
    if (mBar) mBar->disconnect(this);
    mBar = bar;
    if (bar) connect(bar, &CommandBar::toolClick, this, &CMenu::toolClick);
    if (mManager) mManager->setActiveToolBar(bar);
}

void CMenu::setStatusBar(QStatusBar* bar) {
    mStatusBar = bar;
    // A null bar leaves the manager with the status bar it already had.
    if (mManager && bar) mManager->setStatusBar(bar);
}

void CMenu::CreateToolBar() {
    auto manager = std::make_unique<CActiveToolbar>();
    connect(manager.get(), &CActiveToolbar::ShowDescription, this, &CMenu::ShowMenuDescription);
    connect(manager.get(), &CActiveToolbar::HideDescription, this, &CMenu::HideMenuDescription);
    // The bar may still be null here; the manager then has none.
    manager->setActiveToolBar(mBar);
    if (mStatusBar) manager->setStatusBar(mStatusBar);
    // The old manager restores a description it may still be showing.
    mManager = std::move(manager);
    // Without a bar the manager exists but holds no tools; calling CreateToolBar again after
    // setToolBar builds them.
    if (!mBar) return;
    // Removes the tools of an earlier build, which is why a rebuild leaves the configuration list
    // empty.
    mBar->clear();

    for (const MenuCommand& command : kCommands) {
        const QString key = QString::fromLatin1(command.key);
        CActiveToolbar::ToolOptions options;
        options.blnEnabled = command.enabled;
        options.enmShortcut = command.shortcut;
        if (command.picture) options.Picture = ShellIcon(QString::fromLatin1(command.picture));
        QString caption;
        if (command.type == CommandTool::DropDownList) {
            caption = QStringLiteral("&Gerätekonfiguration");
            options.strCategory = QStringLiteral("Allgemein");
        } else {
            caption = text(command.text);
            if (command.type != CommandTool::Menu) {
                // Example: "FileConnectionOpen" has caption 211, tooltip 212 and description 213.
                options.strToolTip = text(command.text + 1);
                options.strDescription = text(command.text + 2);
            }
        }
        mManager->AddTool(QString(), key, command.type, caption, options);
    }
    // Labelled in the operator's language; the fixed German caption stays the tool's own.
    if (CommandTool* list = tool(kDeviceConfig)) {
        // The list's label gets its mnemonic together with the three menu titles, so its access
        // key cannot clash with the menu bar's. It is last, so the titles pick first.
        const QStringList bar{text(191), text(192), text(193), text(kDeviceConfigName)};
        list->setLabel(withMnemonics(bar).constLast());
    }
    // -1 means never set, so the table's default of disabled stays.
    if (mUpdateEnabled >= 0) setEnabled(kHelpUpdate, mUpdateEnabled == 1);

    const QString none;
    mManager->MenuAddTool(QStringLiteral("File"),
                          {QStringLiteral("FileConnectionOpen"), QStringLiteral("FileConnectionClose"), none,
                           QStringLiteral("FileSimulation"), none, QStringLiteral("FileConnectionConfig"),
                           none, QStringLiteral("FileExit")});
    mManager->MenuAddTool(QStringLiteral("Tools"), {QStringLiteral("ToolsOptions")});
    // "Internet Update..." in the Help menu: a command in no menu could never be chosen.
    mManager->MenuAddTool(QStringLiteral("Help"), {kHelpUpdate, none, QStringLiteral("HelpAbout")});
    mManager->AddMenubar(QStringLiteral("MainMenu"), QStringLiteral("Hauptmenü"), 1, 1, 1, 1,
                         {QStringLiteral("File"), QStringLiteral("Tools"), QStringLiteral("Help")});
    mManager->AddToolbar(
        QStringLiteral("MainToolbar"), QStringLiteral("Symbolleiste"), true, true, 2, 1, 1, 1,
        {QStringLiteral("FileConnectionConfig"), kDeviceConfig, QStringLiteral("FileConnectionOpen"),
         QStringLiteral("FileConnectionClose"), none, QStringLiteral("FileSimulation")});
}

void CMenu::setInternetUpdateEnabled(bool on) {
    // Remembered, so a later CreateToolBar applies it again; before any build the setEnabled call
    // finds no tool and does nothing.
    mUpdateEnabled = on ? 1 : 0;
    setEnabled(kHelpUpdate, on);
}

// Every lookup goes through the current bar; the QPointer is null once the bar has been deleted,
// and then nothing is found.
CommandTool* CMenu::tool(const QString& key) const { return mBar ? mBar->tool(key) : nullptr; }

void CMenu::setEnabled(const QString& key, bool enabled) {
    if (CommandTool* found = tool(key)) found->setEnabled(enabled);
}

bool CMenu::isEnabled(const QString& key) const {
    const CommandTool* found = tool(key);
    return found && found->isEnabled();
}

QAction* CMenu::action(const QString& key) const {
    const CommandTool* found = tool(key);
    return found ? found->action() : nullptr;
}

QComboBox* CMenu::DeviceConfigList() const {
    const CommandTool* found = tool(kDeviceConfig);
    return found ? found->comboBox() : nullptr;
}

void CMenu::toolClick(CommandTool* clicked) {
    if (!clicked) return;
    for (const MenuCommand& command : kCommands) {
        // The first entry with a routine and the clicked tool's key is the one called.
        if (!command.routine || clicked->key() != QLatin1String(command.key)) continue;
        (mCommands.*command.routine)();
        return;
    }
    // The configuration list and the menu titles do nothing on a click.
}
