#pragma once

#include <QObject>

#include <memory>

#include "Clock.h"
#include "SerialPort.h"
#include "hrv2100_export.h"

// Writes new firmware through the instrument's boot loader over the driver's open port.
// The driver keeps owning the port; the loader borrows it.
class HRV2100_EXPORT CFlashBootLoader : public QObject {
    Q_OBJECT

public:
    CFlashBootLoader(std::shared_ptr<SerialPort> port, std::shared_ptr<Clock> clock, qint32 language,
                     QObject* parent = nullptr);
    ~CFlashBootLoader() override;

    SerialPort& port() const { return *mPort; }

private:
    std::shared_ptr<SerialPort> mPort;
    std::shared_ptr<Clock> mClock;
    qint32 mLanguage;
};
