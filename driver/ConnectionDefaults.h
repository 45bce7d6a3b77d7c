#pragma once

#include <QtGlobal>

#include "DriverTypes.h"

// The settings a connection has when nothing else is said: the driver's port starts with them, a new
// interface configuration gets them, a stored one falls back on them for a missing value, and the
// command line's connection options default to them.
struct ConnectionDefaults {
    static constexpr qint32 Port = 1;
    static constexpr qint32 Baud = 19200;
    static constexpr qint32 Parity = CPR_NONE;
    static constexpr qint32 DataBits = CDB_8;
    static constexpr qint32 StopBits = CSB_1;
    static constexpr qint32 Handshaking = CHS_NONE;
    static constexpr qint32 Termination = CMT_CR;
    // Milliseconds.
    static constexpr qint32 ReadTimeout = 5000;
    static constexpr qint32 InitializeTimeout = 1000;
};
