#pragma once

#include <QString>

#include "DriverTypes.h"
#include "hrv2100_export.h"

// What the short version text tells about the connected model.
struct ModelMatch {
    enum class Check { MinimumVersion, Beta, Unknown };
    QString deviceName;
    qint32 firmwareError = FW_NONE;
    QString minimumFirmware;
    Check check = Check::Unknown;
};

// Applies the model table to a short version text; the first matching row decides.
HRV2100_EXPORT ModelMatch matchModel(const QString& shortVersion);

// True when `deviceName` is the name the table gives the HPV models, whose records carry other fields.
HRV2100_EXPORT bool isHpvDevice(const QString& deviceName);

// The number at characters 5 to 8 of a short version text (leading digits only; none gives 0).
HRV2100_EXPORT int modelNumber(const QString& shortVersion);
