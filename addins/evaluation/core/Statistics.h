#pragma once

#include <QList>
#include <optional>

// Figures of one series' readings.
struct Statistics {
    int count = 0;
    double mean = 0, min = 0, max = 0;
    std::optional<double> sd;  // sample standard deviation (n − 1); none below two readings
    std::optional<double>
        belowLimitPct;  // share of readings below the limit in percent; none without a limit

    // Count 0 gives zeros and no sd.
    static Statistics of(const QList<double>& values, std::optional<double> limit);
};
