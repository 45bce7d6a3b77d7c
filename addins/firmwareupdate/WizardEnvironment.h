#pragma once

#include <QString>
#include <functional>

class MessagePresenter;

namespace LumoraFirmwareUpdate {

// What the wizard takes from the system, replaceable in tests.
struct WizardEnvironment {
    // Shows the messages; a message box over the wizard when none is given.
    MessagePresenter* presenter = nullptr;
    // Whether a Control key is down right now.
    std::function<bool()> controlHeld;
    // Replaces the browse button's file dialog when set.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> chooseFile;
    QString libraryFolder;
    QString documentsFolder;
    // The pauses after a completed download, in milliseconds, so the last ticks can be seen.
    int completionPauseMs = 2000;
    int finalPauseMs = 1000;
};

// The real system: the keyboard, the library's folder and the user's documents.
WizardEnvironment systemEnvironment();

}  // namespace LumoraFirmwareUpdate
