#pragma once

// A position on WGS 84 in signed decimal degrees.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};
