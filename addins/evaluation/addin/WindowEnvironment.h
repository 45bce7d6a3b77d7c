#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class MessagePresenter;

namespace LumoraEvaluation {

// What the evaluation window takes from the system, replaceable in tests.
struct WindowEnvironment {
    // Shows the messages; a message box over the window when none is given.
    MessagePresenter* presenter = nullptr;
    // Asks where the report or the GIS file goes (title, proposed file, filter); empty when the operator
    // cancels.
    std::function<QString(const QString& title, const QString& proposed, const QString& filter)>
        chooseReportFile;
    // Asks for a rule file to open (title, folder, filter); empty when the operator cancels.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> chooseRuleFile;
    // The date and time the report carries.
    std::function<QDateTime()> now;
    QString documentsFolder;
};

// The real system: file dialogs, the wall clock and the user's documents.
WindowEnvironment systemEnvironment();

}  // namespace LumoraEvaluation
