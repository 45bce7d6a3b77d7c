#pragma once

#include <QString>

// What the launch of a module asks of it, read from the add-in.
struct ModuleTraits {
    bool ConnectionRequired = false;
    bool SimulationModeSupported = false;
    // Asked after the module has run, since a run may change it; the launch takes it from there.
    bool ReconnectRequired = false;
    QString ModuleCode;
};
