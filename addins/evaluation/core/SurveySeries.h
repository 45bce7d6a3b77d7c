#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A series of measurements: records next to each other in the database that share a series header
// (firmware 2.0 and later) or, for older firmware, all ten series texts. Deleted records belong to none.
struct SurveySeries {
    QString label;  // the series time (yyyy-MM-ddTHH:mm:ss) where there is one, else the location text
    QDateTime seriesTime;
    QList<int> records;  // indexes into Survey::records, in database order
};
