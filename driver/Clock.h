#pragma once

#include <QtGlobal>

#include "hrv2100_export.h"

// The one seam for time: every wait of the driver and the loader polls this tick counter and lets
// pending events run, so tests can replace real time by virtual time.
class HRV2100_EXPORT Clock {
public:
    virtual ~Clock();
    virtual qint64 elapsedMs() const = 0;
    // Lets pending events of the host run once.
    virtual void processEvents() = 0;
    // Waits, letting events run meanwhile.
    virtual void sleepMs(int ms) = 0;
};

// Real time; pumps the Qt event loop when an application object exists.
class HRV2100_EXPORT SystemClock final : public Clock {
public:
    SystemClock();
    qint64 elapsedMs() const override;
    void processEvents() override;
    void sleepMs(int ms) override;

private:
    qint64 mStart;
};
