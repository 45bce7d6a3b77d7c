/*
 * Cuts the record list into series by comparing each non-deleted record with the previous
 * non-deleted one, so deleted records between two records of one series do not split it. Any
 * change starts a new series, even when an earlier header comes back later.
 */
#include "SeriesGrouping.h"

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

bool sameSeries(const SurveyRecord& a, const SurveyRecord& b) {
    // When either record has a header time, the times decide, so a timed record and an untimed one
    // never share a series.
    if (a.seriesTime.isValid() || b.seriesTime.isValid()) return a.seriesTime == b.seriesTime;
    return a.seriesTexts == b.seriesTexts;
}

}  // namespace

QList<SurveySeries> groupSeries(const QList<SurveyRecord>& records) {
    QList<SurveySeries> series;
    const SurveyRecord* previous = nullptr;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const SurveyRecord& r = records[i];
        if (r.deleted) continue;
        if (!previous || !sameSeries(*previous, r)) {
            SurveySeries s;
            s.seriesTime = r.seriesTime;
            s.label = r.seriesTime.isValid() ? r.seriesTime.toString(kTimeFormat) : r.location();
            series.append(s);
        }
        series.last().records.append(static_cast<int>(i));
        previous = &r;
    }
    return series;
}
