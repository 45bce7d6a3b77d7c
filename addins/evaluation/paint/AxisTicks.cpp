/*
 * Chooses round axis steps of 1, 2 or 5 times a power of ten, and the tick values that cover a
 * range with them.
 */
#include "AxisTicks.h"

#include <algorithm>
#include <cmath>

double AxisTicks::roundStepAtLeast(double value) {
    if (!(value > 0) || !std::isfinite(value)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= value * (1 - 1e-12)) return m * power;
    return 10 * power;
}

double AxisTicks::roundStepAtMost(double value) {
    if (!(value > 0) || !std::isfinite(value)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * power <= value * (1 + 1e-12)) return m * power;
    return power;
}

// Example: 3 to 47 with count 5 needs a step of at least 8.8, which rounds to 10. The bounds widen
// to 0 and 50, giving ticks 0, 10, … 50.
AxisTicks AxisTicks::cover(double low, double high, int count, bool whole) {
    AxisTicks t;
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
    if (!(high > low)) high = low + 1;
    t.step = roundStepAtLeast((high - low) / std::max(count, 1));
    if (whole) t.step = std::max(t.step, 1.0);
    t.low = std::floor(low / t.step) * t.step;
    t.high = std::ceil(high / t.step) * t.step;
    if (t.high <= t.low) t.high = t.low + t.step;
    // lround absorbs a quotient that lands just below a whole number.
    const int steps = static_cast<int>(std::lround((t.high - t.low) / t.step));
    for (int i = 0; i <= steps; ++i) t.values.append(t.low + i * t.step);
    return t;
}
