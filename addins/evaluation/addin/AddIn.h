#pragma once

#include <memory>

#include "AddInBase.h"
#include "AddInPlugin.h"
#include "WindowEnvironment.h"

namespace LumoraEvaluation {

// The survey evaluation add-in as the shell sees it: its texts and icon, and Run, which reads the
// instrument's database and shows the evaluation window.
class AddIn final : public AddInBase {
public:
    // The system's environment unless one is given (tests).
    explicit AddIn(std::shared_ptr<const WindowEnvironment> environment = {});

    bool SimulationModeSupported() const override { return true; }
    bool ConnectionRequired() const override { return true; }
    bool ReconnectRequired() const override { return false; }
    QString ModuleCode() const override { return QStringLiteral("EVAL"); }
    void Run(CDriver* DriverObject) override;

private:
    std::shared_ptr<const WindowEnvironment> mEnvironment;
};

}  // namespace LumoraEvaluation
