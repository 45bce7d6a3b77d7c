#include "WizardEnvironment.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include "LibraryLanguage.h"

namespace LumoraFirmwareUpdate {

WizardEnvironment systemEnvironment() {
    WizardEnvironment e;
    e.controlHeld = [] {
        // The keys as they are now, not as the last event saw them: the add-in starts from a menu click.
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    };
    e.libraryFolder = LibraryLanguage::folder();
    e.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return e;
}

}  // namespace LumoraFirmwareUpdate
