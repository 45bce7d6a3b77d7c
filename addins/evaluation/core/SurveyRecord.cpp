/*
 * Turns one raw database record into the evaluation's record, parsing its text fields for numbers,
 * coordinates and the colour code.
 */
#include "SurveyRecord.h"

#include "NumberText.h"
#include "PositionText.h"

SurveyRecord SurveyRecord::fromDatabaseRecord(int number, const DatabaseRecord& r,
                                              const QDateTime& seriesTime, std::optional<bool> is15m) {
    SurveyRecord s;
    s.number = number;
    s.deleted = r.Deleted;
    s.time = r.DateTime;
    s.seriesTime = seriesTime;
    const double rl15m = leadingNumber(r.RL15m);
    // Without cache information, a record counts as 15 m when its RL15m text starts with a
    // non-zero number.
    s.is15m = is15m.value_or(rl15m != 0);
    // The 15 m value moves into rl only when RL is 0, so a record that carries both values keeps
    // its RL.
    s.rl = s.is15m && r.RL == 0 ? rl15m : r.RL;
    s.qd = r.Qd;
    s.seriesTexts = {r.Location, r.Street, r.Remark,    r.Operator, r.km,
                     r.Section,  r.Line,   r.Direction, r.Typ,      r.Standard};
    const std::optional<double> latitude = coordinateDegrees(r.GPSB, 90);
    const std::optional<double> longitude = coordinateDegrees(r.GPSL, 180);
    // 0/0 is what a receiver without a fix reports, not a road.
    if (latitude && longitude && (*latitude != 0 || *longitude != 0))
        s.position = GeoPoint{*latitude, *longitude};
    // The parsed number is truncated to an int, so a text reading 2.0 gives code 2.
    s.colourCode = static_cast<int>(leadingNumber(r.Color));
    return s;
}
