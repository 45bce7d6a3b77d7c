#pragma once

#include <memory>

#include "AddInPlugin.h"
#include "WizardEnvironment.h"

namespace LumoraDataExport {

// The data export add-in as the shell sees it: its texts and icon, and Run, which shows the export wizard.
class AddIn final : public ::AddIn {
public:
    // The system's environment unless one is given (tests).
    explicit AddIn(std::shared_ptr<const WizardEnvironment> environment = {});

    void setLanguage(qint32 Language) override;
    QString Caption() const override;
    QString Description() const override;
    bool SimulationModeSupported() const override { return true; }
    bool ConnectionRequired() const override { return true; }
    bool ReconnectRequired() const override { return false; }
    QString Version() const override;
    QString Copyright() const override;
    QByteArray Icon() const override;
    QString ModuleCode() const override { return QStringLiteral("DEXP"); }
    void Run(CDriver* DriverObject) override;

private:
    std::shared_ptr<const WizardEnvironment> mEnvironment;
};

}  // namespace LumoraDataExport
