#pragma once

#include <memory>

#include "AddInBase.h"
#include "AddInPlugin.h"
#include "WizardEnvironment.h"

namespace LumoraDataExport {

// The data export add-in as the shell sees it: its texts and icon, and Run, which shows the export wizard.
class AddIn final : public AddInBase {
public:
    // The system's environment unless one is given (tests).
    explicit AddIn(std::shared_ptr<const WizardEnvironment> environment = {});

    bool SimulationModeSupported() const override { return true; }
    bool ConnectionRequired() const override { return true; }
    bool ReconnectRequired() const override { return false; }
    QString ModuleCode() const override { return QStringLiteral("DEXP"); }
    void Run(CDriver* DriverObject) override;

private:
    std::shared_ptr<const WizardEnvironment> mEnvironment;
};

}  // namespace LumoraDataExport
