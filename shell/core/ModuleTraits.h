#pragma once

#include <QString>

#include "AddIn.h"

// What the launch of a module asks of it, read from the add-in.
struct ModuleTraits {
    bool ConnectionRequired = false;
    bool SimulationModeSupported = false;
    // Asked after the module has run, since a run may change it; the launch takes it from there.
    bool ReconnectRequired = false;
    QString ModuleCode;

    static ModuleTraits Of(const AddIn& addIn) {
        return {addIn.ConnectionRequired(), addIn.SimulationModeSupported(), addIn.ReconnectRequired(),
                addIn.ModuleCode()};
    }
};
