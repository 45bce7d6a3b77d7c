#pragma once

#include "MeasurementDatabase.h"

// A reproducible database of any size for trying hosts against: series of ten measurements with varied
// texts (some with a comma or a degree sign), partial field sets, colours, angles, 15 m series, calibration
// entries and entries a reader has to pass over. The same count always gives the same database.
class DatabaseGenerator {
public:
    static constexpr int seriesSize = 10;
    static constexpr int maxMeasurements = 100000;  // keeps every time stamp inside the image's range

    static MeasurementDatabase generate(int measurements);
};
