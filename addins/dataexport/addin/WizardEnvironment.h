#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class MessagePresenter;

namespace LumoraDataExport {

// What the wizard takes from the system, replaceable in tests.
struct WizardEnvironment {
    // Shows the messages; a message box over the wizard when none is given.
    MessagePresenter* presenter = nullptr;
    // Opens a file with the program the system associates with it.
    std::function<bool(const QUrl&)> openUrl;
    // Whether a Control key is down right now.
    std::function<bool()> controlHeld;
    // Replaces the browse button's file dialog when set.
    std::function<QString(const QString& title, const QString& initial, const QString& filter)> chooseFile;
    QString libraryFolder;
    QString documentsFolder;
};

// The real system: the desktop's file opener, the keyboard, the library's folder and the user's documents.
WizardEnvironment systemEnvironment();

}  // namespace LumoraDataExport
