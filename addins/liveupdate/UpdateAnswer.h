#pragma once

#include <QByteArray>
#include <QString>

#include "FirmwareInfoStruct.h"
#include "lumoraupdate_export.h"

// What the update service answers to an update check, read from the reply's body: a code in the first two
// characters of its first line that is not blank (0 newer firmware, 1 none, 91 and 92 the service's own
// errors), and with code 0 a "Firmware" section of "key=value" lines. A body without the code, or an offer
// without its keys, is no answer at all (an error page, an empty reply). Pure, so that any body can be
// tried on it.
struct UpdateAnswer {
    bool valid = false;
    int code = 0;
    FirmwareInfoStruct info;
    QString problem;  // why the body is no answer, when it is not
};

LUMORAUPDATE_EXPORT UpdateAnswer readUpdateAnswer(const QByteArray& reply);
