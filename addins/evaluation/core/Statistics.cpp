/*
 * Summarises one series' readings in a single call, taking the spread from a second pass over the
 * values.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

Statistics Statistics::of(const QList<double>& values, std::optional<double> limit) {
    Statistics s;
    s.count = static_cast<int>(values.size());
    if (values.isEmpty()) return s;
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    s.min = *lowest;
    s.max = *highest;
    double sum = 0;
    for (double v : values) sum += v;
    s.mean = sum / s.count;
    if (s.count > 1) {
        // Two passes: the deviations from the mean, not the difference of large sums.
        double squares = 0;
        for (double v : values) squares += (v - s.mean) * (v - s.mean);
        // Example: readings 100 and 120 give a mean of 110, squares of 200 and sd = sqrt(200 / 1)
        // ≈ 14.1.
        s.sd = std::sqrt(squares / (s.count - 1));
    }
    if (limit) {
        // The comparison is strictly below, so a reading equal to the limit reaches it. Example:
        // 90, 100 and 110 against 100 give 33.3 %.
        const auto below = std::count_if(values.begin(), values.end(), [&](double v) { return v < *limit; });
        s.belowLimitPct = 100.0 * static_cast<double>(below) / s.count;
    }
    return s;
}
