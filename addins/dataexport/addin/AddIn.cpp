/*
 * Gives the shell the data export add-in's texts and icon, and Run shows the export wizard for the
 * driver.
 */
#include "AddIn.h"

#include "ExportTexts.h"
#include "frmMain.h"

namespace LumoraDataExport {

AddIn::AddIn(std::shared_ptr<const WizardEnvironment> environment)
    : AddInBase(exportTexts(), 101, 202, QStringLiteral(":/art/ADDIN_EXPORT.png")),
      mEnvironment(std::move(environment)) {}

void AddIn::Run(CDriver* DriverObject) {
    // A given environment is copied for this run; without one, the system's is built anew on each
    // run.
    const WizardEnvironment environment = mEnvironment ? *mEnvironment : systemEnvironment();
    frmMain wizard(environment);
    wizard.ShowDialog(DriverObject);
}

}  // namespace LumoraDataExport
