#pragma once

#include <QString>

#include "RegistryTypes.h"

// A value as the store keeps it: its stored type decides how a load converts it.
struct RegistryValue {
    // REG_SZ, REG_DWORD, or 0 for a type this store does not convert (it reads as empty).
    qint32 type = 0;
    QString text;
    qint32 number = 0;
};
