/*
 * Gives each verdict its command-line word.
 */
#include "Verdict.h"

QString verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return QStringLiteral("pass");
        case Verdict::Fail:
            return QStringLiteral("fail");
        // None falls through to the empty string after the switch.
        case Verdict::None:
            break;
    }
    return {};
}
