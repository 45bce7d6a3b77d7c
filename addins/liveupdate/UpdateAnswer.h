#pragma once

#include <QByteArray>

#include "FirmwareInfoStruct.h"
#include "lumoraupdate_export.h"

// What the update service answers to an update check, read from the reply's body: a code in its first
// two characters (0 newer firmware, 1 none, 91 and 92 the service's own errors), and with code 0 an
// optional "Firmware" section of "key=value" lines. Pure, so that any body can be tried on it.
struct UpdateAnswer {
    int code = 0;
    FirmwareInfoStruct info;
};

LUMORAUPDATE_EXPORT UpdateAnswer readUpdateAnswer(const QByteArray& reply);
