#pragma once

#include <QDateTime>
#include <QtGlobal>

// The one seam for time: every wait polls this tick counter and lets pending events run, and every
// date or time stamp is read from it, so tests can replace real time by virtual time.
class Clock {
public:
    virtual ~Clock();
    virtual qint64 elapsedMs() const = 0;
    // The local wall-clock date and time.
    virtual QDateTime now() const = 0;
    // Lets pending events of the host run once.
    virtual void processEvents() = 0;
    // Waits, letting events run meanwhile.
    virtual void sleepMs(int ms) = 0;
};

// Real time; pumps the Qt event loop when an application object exists.
class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 elapsedMs() const override;
    QDateTime now() const override;
    void processEvents() override;
    void sleepMs(int ms) override;

private:
    qint64 mStart;
};
