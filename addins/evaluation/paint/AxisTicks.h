#pragma once

#include <QList>

// Round tick values (1, 2 or 5 times a power of ten apart) covering a range.
struct AxisTicks {
    double low = 0, high = 1, step = 1;
    QList<double> values;

    // At most about `count` ticks from `low` to at least `high`; an empty range is widened. `whole`: ticks
    // on whole numbers only (record numbers).
    static AxisTicks cover(double low, double high, int count, bool whole = false);
    // The least 1, 2 or 5 times a power of ten that is at least `value` (> 0).
    static double roundStepAtLeast(double value);
    // The greatest such step that is at most `value` (> 0).
    static double roundStepAtMost(double value);
};
