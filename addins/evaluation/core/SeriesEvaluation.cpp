/*
 * Answers two questions the chart and the map ask of an evaluated series' points.
 */
#include "SeriesEvaluation.h"

#include <algorithm>

bool SeriesEvaluation::byDistance() const {
    bool any = false;
    double furthest = 0;
    for (const SeriesPoint& p : points) {
        if (!p.counted) continue;
        // One counted point without a distance is enough to fall back to records. A series whose
        // counted points all lie at 0 m falls back as well.
        if (!p.distance) return false;
        any = true;
        furthest = std::max(furthest, *p.distance);
    }
    return any && furthest > 0;
}

int SeriesEvaluation::positionCount() const {
    return static_cast<int>(std::count_if(points.begin(), points.end(),
                                          [](const SeriesPoint& p) { return p.position.has_value(); }));
}
