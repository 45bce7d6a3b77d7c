/*
 * Tracks whether the splash window is showing, measured against the clock's elapsed milliseconds.
 */
#include "SplashRule.h"

#include "Clock.h"

bool SplashRule::ShowDialog(qint32 minDisplaySeconds) {
    mMinDisplayMs = qint64(minDisplaySeconds) * 1000;
    mShownAt = mClock.elapsedMs();
    if (mShowing) return false;
    mShowing = true;
    return true;
}

bool SplashRule::TimerTick() {
    if (!mShowing || !mHidePermitted) return false;
    // Waits for minDisplaySeconds × 1000 ms counted from the latest ShowDialog; for example, 3
    // seconds needs 3000 ms elapsed.
    if (mClock.elapsedMs() - mShownAt < mMinDisplayMs) return false;
    mShowing = false;
    return true;
}
