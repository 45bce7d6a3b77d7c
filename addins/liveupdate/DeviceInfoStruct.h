#pragma once

#include <QString>

// What the update server is told about the instrument; the caller fills it from the driver.
struct DeviceInfoStruct {
    QString DriverVersion;
    QString DriverLanguageCode;
    QString LongVersion;
    QString ShortVersion;
    QString SerialNumber;
    QString CompanyName;
    QString ManufacturerName;
};
