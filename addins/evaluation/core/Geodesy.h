#pragma once

#include <QList>
#include <optional>

#include "GeoPoint.h"

// Distance in metres between two points along the WGS 84 ellipsoid.
double geodesicDistance(const GeoPoint& from, const GeoPoint& to);
// Distance along a series from its first position, point by point; none where a point has no position
// (the distance goes on from the last point that had one).
QList<std::optional<double>> distancesAlong(const QList<std::optional<GeoPoint>>& points);
