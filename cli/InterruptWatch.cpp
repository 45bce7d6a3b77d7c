/*
 * A C signal handler only stores the signal number, and a 50 ms Qt timer polls it and calls
 * onInterrupt once from the event loop.
 */
#include "InterruptWatch.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void noteSignal(int number) { gSignal = number; }

using Handler = void (*)(int);
Handler gPreviousInt = SIG_DFL;
Handler gPreviousTerm = SIG_DFL;

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : mOnInterrupt(std::move(onInterrupt)) {
    // Cleared, so a signal noted by an earlier watch does not count for this one.
    gSignal = 0;
    gPreviousInt = std::signal(SIGINT, noteSignal);
    gPreviousTerm = std::signal(SIGTERM, noteSignal);
    mPoll.setInterval(50);
    QObject::connect(&mPoll, &QTimer::timeout, [this] {
        if (gSignal == 0 || mTold) return;
        mTold = true;
        if (mOnInterrupt) mOnInterrupt();
    });
    mPoll.start();
}

InterruptWatch::~InterruptWatch() {
    // A failed install (SIG_ERR) restores the default handler instead.
    std::signal(SIGINT, gPreviousInt == SIG_ERR ? SIG_DFL : gPreviousInt);
    std::signal(SIGTERM, gPreviousTerm == SIG_ERR ? SIG_DFL : gPreviousTerm);
}

int InterruptWatch::signal() const { return gSignal; }
