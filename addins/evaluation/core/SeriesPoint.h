#pragma once

#include <optional>

#include "GeoPoint.h"

// One record of a series as the chart and the map draw it.
struct SeriesPoint {
    int record = 0;       // index into Survey::records
    int number = 0;       // 0-based record number in the database
    double value = 0;     // the evaluated quantity (RL or Qd)
    bool counted = true;  // part of the statistics: not a 15 m value in an RL evaluation, not a value of 0
    bool belowLimit = false;         // counted and below the limit
    std::optional<double> distance;  // metres along the series from its first position
    std::optional<GeoPoint> position;
};
