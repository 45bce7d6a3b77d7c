/*
 * Measures ground distances on the WGS 84 ellipsoid with GeographicLib's geodesic solver, and
 * turns a series of optional positions into running distances from the first known position,
 * bridging gaps without restarting the total.
 */
#include "Geodesy.h"

#include <geodesic.h>

namespace {

const geod_geodesic& wgs84() {
    // Initialised once on first use and shared by every later call; the arguments are the
    // equatorial radius in metres and the flattening.
    static const geod_geodesic g = [] {
        geod_geodesic e;
        geod_init(&e, 6378137.0, 1 / 298.257223563);
        return e;
    }();
    return g;
}

}  // namespace

double geodesicDistance(const GeoPoint& from, const GeoPoint& to) {
    double metres = 0;
    geod_inverse(&wgs84(), from.latitude, from.longitude, to.latitude, to.longitude, &metres, nullptr,
                 nullptr);
    return metres;
}

QList<std::optional<double>> distancesAlong(const QList<std::optional<GeoPoint>>& points) {
    QList<std::optional<double>> result;
    result.reserve(points.size());
    std::optional<GeoPoint> last;
    double along = 0;
    for (const std::optional<GeoPoint>& p : points) {
        if (!p) {
            result.append(std::nullopt);
            continue;
        }
        // Example: positions A, none, B give 0, none and |AB|, because the distance to B is
        // measured from the last known point, A.
        if (last) along += geodesicDistance(*last, *p);
        last = p;
        result.append(along);
    }
    return result;
}
