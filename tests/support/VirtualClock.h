#pragma once

#include <functional>

#include "Clock.h"

// Time that passes only when someone waits, so time-outs cost nothing in tests.
class VirtualClock final : public Clock {
public:
    qint64 elapsedMs() const override { return mNow; }
    void processEvents() override {
        ++pumps;
        if (onPump) onPump();
    }
    void sleepMs(int ms) override {
        processEvents();
        mNow += ms;
    }
    void advance(qint64 ms) { mNow += ms; }

    int pumps = 0;
    std::function<void()> onPump;

private:
    qint64 mNow = 0;
};
