#pragma once

#include <QString>

// The newer firmware the update server offers.
struct FirmwareInfoStruct {
    QString Title;
    QString Version;
    QString Description;
    QString FileName;
};
