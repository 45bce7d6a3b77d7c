#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

#include "DatabaseRecord.h"
#include "GeoPoint.h"

// One record of the instrument's database as the evaluation sees it.
struct SurveyRecord {
    int number = 0;  // 0-based record number in the database
    bool deleted = false;
    bool is15m = false;  // its RL is a 15 m value, not part of the RL statistics
    QDateTime time;
    QDateTime seriesTime;  // the series header's time (firmware 2.0 and later); invalid for older firmware
    double rl = 0;
    double qd = 0;
    QStringList
        seriesTexts;  // Location, Street, Remark, Operator, km, Section, Line, Direction, Typ, Standard
    std::optional<GeoPoint> position;
    int colourCode = 0;  // the instrument's colour code (eCOLOR); 0 when it has none

    QString location() const { return seriesTexts.value(0); }

    // From what GetDatabaseRecord hands out. A 15 m record has RL 0 and its value in RL15m (both
    // generations); `seriesTime` and `is15m` come from the record cache where there is one.
    static SurveyRecord fromDatabaseRecord(int number, const DatabaseRecord& r,
                                           const QDateTime& seriesTime = {},
                                           std::optional<bool> is15m = std::nullopt);
};
