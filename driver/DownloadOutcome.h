#pragma once

#include <QString>

#include "hrv2100_export.h"

// What a firmware download left in the instrument and what went wrong, told in one message, so every host
// (the command line, the firmware wizard) says the same thing about the same outcome.
struct HRV2100_EXPORT DownloadOutcome {
    // How far the download changed the instrument, in the order a download goes.
    enum class Flash {
        Untouched,  // nothing erased: the instrument keeps the firmware it had
        Erased,     // erasing began: no runnable application (the head block is still erased)
        Written,    // the whole image including the head block went in, but the run ended before it started
        Started,    // written and running
    };

    bool ok = false;
    Flash flash = Flash::Untouched;
    int generation = 0;     // of the boot loader driven; 0 when none was reached
    bool verified = false;  // the instrument's checksum matched the whole image
    bool cancelled = false;
    QString problem;  // what went wrong, a clause without a full stop; empty on success

    // The one line for the operator: what happened and what state the instrument is in now.
    QString message() const;
};
