/*
 * Turns the driver's open status and firmware error into an optional message and whether the
 * connection counts as open. Every message it builds shares title 409, a warning icon and an OK
 * button.
 */
#include "OpenOutcome.h"

#include "DriverTypes.h"

namespace {

constexpr int kConnectionErrorTitle = 409;

ShellMessage connectionError(int text, QStringList args = {}) {
    return ShellMessage{text, kConnectionErrorTitle, MessageIcon::Warning, MessageButtons::Ok,
                        std::move(args)};
}

}  // namespace

// Only OPS_WRONG_FIRMWARE looks at firmwareError and the two version strings; every other status
// ignores them.
OpenOutcome OpenOutcome::For(qint32 status, qint32 firmwareError, const QString& detectedFirmware,
                             const QString& requiredFirmware) {
    switch (status) {
        case OPS_OK:
            return {std::nullopt, true};
        // Only the boot monitor answers: connected all the same, so that firmware can be loaded.
        case OPS_NO_FIRMWARE:
            return {std::nullopt, true};
        case OPS_COMMUNICATION_ERROR:
            return {connectionError(412), false};
        case OPS_WRONG_FIRMWARE:
            switch (firmwareError) {
                case FW_NONE:
                    return {connectionError(416), false};
                // A beta firmware is worked with, after the warning.
                case FW_BETA:
                    return {connectionError(417, {detectedFirmware}), true};
                case FW_OUT_DATED:
                    return {connectionError(410, {detectedFirmware, requiredFirmware}), false};
                // An unlisted firmware error, like an unlisted status below, yields no message and
                // a closed connection, so the caller shows nothing.
                default:
                    return {std::nullopt, false};
            }
        default:
            return {std::nullopt, false};
    }
}
