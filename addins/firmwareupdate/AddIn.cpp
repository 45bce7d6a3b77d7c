/*
 * Builds the firmware update add-in from its texts and icon, and runs the wizard modally against
 * the shell's driver, with the test environment when one was given.
 */
#include "AddIn.h"

#include "FlashTexts.h"
#include "frmMain.h"

namespace LumoraFirmwareUpdate {

AddIn::AddIn(std::shared_ptr<const WizardEnvironment> environment)
    : AddInBase(flashTexts(), 101, 102, QStringLiteral(":/art/ADDIN_FLASH.png")),
      mEnvironment(std::move(environment)) {}

void AddIn::Run(CDriver* DriverObject) {
    const WizardEnvironment environment = mEnvironment ? *mEnvironment : systemEnvironment();
    frmMain wizard(environment);
    wizard.ShowDialog(DriverObject);
}

}  // namespace LumoraFirmwareUpdate
