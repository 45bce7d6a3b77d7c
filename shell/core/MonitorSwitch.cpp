/*
 * Looks for the switch as a substring of the joined, lowercased arguments, so "/MONITOR" or
 * "/monitors" match too.
 */
#include "MonitorSwitch.h"

bool MonitorSwitch(const QStringList& arguments) {
    return arguments.join(QLatin1Char(' ')).toLower().contains(QLatin1String("/monitor"));
}
