#pragma once

#include <QTimer>
#include <functional>

// Catches Ctrl-C (SIGINT) and SIGTERM while it lives, so a long operation can stop at a safe point and say
// where it stopped instead of the program ending mid-way. The handler only notes the signal; `onInterrupt`
// runs from the event loop, which the operation keeps pumping while it waits.
class InterruptWatch {
public:
    explicit InterruptWatch(std::function<void()> onInterrupt);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // The signal that arrived; 0 while none did.
    int signal() const;

private:
    std::function<void()> mOnInterrupt;
    QTimer mPoll;
    bool mTold = false;
};
