#pragma once

#include <QtGlobal>

class Clock;

// When the splash window may go: once its minimum time has passed since it was shown and the main
// window has finished its start sequence. Time comes from the clock's ticks, so a start across
// midnight does not keep the window up.
class SplashRule {
public:
    explicit SplashRule(Clock& clock) : mClock(clock) {}

    // Records the minimum time (whole seconds) and the moment; true when the window is to be shown
    // now, false when it is already showing (it then only waits from this moment anew).
    bool ShowDialog(qint32 minDisplaySeconds);
    // The main window's start sequence is done.
    void InitalizeHideDialog() { mHidePermitted = true; }
    bool IsShowing() const { return mShowing; }
    // Asked by the window's timer once a second: true when the window is to hide now; it is then no
    // longer showing.
    bool TimerTick();

private:
    Clock& mClock;
    qint64 mShownAt = 0;
    qint64 mMinDisplayMs = 0;
    bool mShowing = false;
    bool mHidePermitted = false;
};
