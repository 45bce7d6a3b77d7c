#pragma once

#include <QDateTime>
#include <functional>

#include "Clock.h"

// Time that passes only when someone waits, so time-outs cost nothing in tests. The wall clock moves with
// the ticks from a fixed start, so dates never depend on the day a test runs.
class VirtualClock final : public Clock {
public:
    qint64 elapsedMs() const override { return mNow; }
    QDateTime now() const override { return mWallStart.addMSecs(mNow); }
    void processEvents() override {
        ++pumps;
        if (onPump) onPump();
    }
    void sleepMs(int ms) override {
        processEvents();
        mNow += ms;
    }
    void advance(qint64 ms) { mNow += ms; }
    // Sets the wall clock to `when` from this moment on.
    void setNow(const QDateTime& when) { mWallStart = when.addMSecs(-mNow); }

    int pumps = 0;
    std::function<void()> onPump;

private:
    qint64 mNow = 0;
    QDateTime mWallStart{QDate(2026, 3, 14), QTime(10, 0)};
};
