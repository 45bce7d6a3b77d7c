#pragma once

#include <QString>
#include <optional>

#include "ShellMessage.h"

// What the shell makes of the driver's answer to opening the connection: the message it shows, if
// any, and whether it then regards the connection as open.
struct OpenOutcome {
    std::optional<ShellMessage> message;
    bool open = false;

    // `status` is OpenPort's result, `firmwareError` the driver's FirmwareError after it;
    // `detectedFirmware` is the version the driver last reported as invalid and `requiredFirmware`
    // the minimum it knows for the model.
    static OpenOutcome For(qint32 status, qint32 firmwareError, const QString& detectedFirmware,
                           const QString& requiredFirmware);

    bool operator==(const OpenOutcome&) const = default;
};
