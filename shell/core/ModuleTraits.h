#pragma once

#include <QString>

// What the launch of a module asks of it, read from the add-in.
struct ModuleTraits {
    bool ConnectionRequired = false;
    bool SimulationModeSupported = false;
    bool ReconnectRequired = false;
    QString ModuleCode;
};
