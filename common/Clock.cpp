/*
 * Real time for the Clock seam. Every SystemClock measures from one monotonic timer shared by the
 * process, and sleeping lets events run between short naps.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

Clock::~Clock() = default;

namespace {
qint64 monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
}  // namespace

SystemClock::SystemClock() : mStart(monotonicMs()) {}

qint64 SystemClock::elapsedMs() const { return monotonicMs() - mStart; }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

void SystemClock::processEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void SystemClock::sleepMs(int ms) {
    const qint64 deadline = elapsedMs() + ms;
    for (qint64 left = ms; left > 0; left = deadline - elapsedMs()) {
        processEvents();
        // Each nap is at most 5 ms, so a 12 ms wait runs events between naps of about 5, 5 and 2
        // ms.
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 5)));
    }
}
