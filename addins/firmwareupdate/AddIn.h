#pragma once

#include <memory>

#include "AddInBase.h"
#include "AddInPlugin.h"
#include "WizardEnvironment.h"

namespace LumoraFirmwareUpdate {

// The firmware update add-in as the shell sees it: its texts and icon, and Run, which shows the wizard.
class AddIn final : public AddInBase {
public:
    // The system's environment unless one is given (tests).
    explicit AddIn(std::shared_ptr<const WizardEnvironment> environment = {});

    bool SimulationModeSupported() const override { return false; }
    bool ConnectionRequired() const override { return true; }
    // The instrument restarts with its new firmware: the shell has to open the line afresh.
    bool ReconnectRequired() const override { return true; }
    QString ModuleCode() const override { return QStringLiteral("FBLU"); }
    void Run(CDriver* DriverObject) override;

private:
    std::shared_ptr<const WizardEnvironment> mEnvironment;
};

}  // namespace LumoraFirmwareUpdate
