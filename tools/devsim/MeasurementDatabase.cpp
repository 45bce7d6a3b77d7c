/*
 * Converts times to and from the instrument's text form and gives the generation-1 record view
 * over the series list. Records are numbered from 0 across all series in list order; record() and
 * markDeleted() find one by subtracting each series' size until the number falls inside a series.
 * markDeleted() only flags a record, so numbering stays stable until purgeDeleted() removes the
 * flagged ones and the later records move up.
 */
#include "MeasurementDatabase.h"

#include <QRegularExpression>

QDateTime MeasurementDatabase::parseTime(const QString& text) {
    // Date and time are read apart: as one local value, a time in a daylight-saving gap would not exist.
    static const QRegularExpression form(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return {};
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss"));
    // The separate validity check catches values the pattern lets through, such as a 30th of
    // February or hour 25.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::UTC);
}

QString MeasurementDatabase::formatTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int MeasurementDatabase::recordCount() const {
    int count = 0;
    for (const Series& s : series) count += int(s.measurements.size());
    return count;
}

// Example: with series of 3 and 5 measurements, number 4 skips the first series and lands on index
// 1 of the second. The pointers aim into the lists, so changing them can leave the pointers
// dangling.
std::optional<MeasurementDatabase::RecordRef> MeasurementDatabase::record(int number) const {
    if (number < 0) return std::nullopt;
    for (const Series& s : series) {
        if (number < s.measurements.size()) return RecordRef{&s, &s.measurements[number]};
        number -= int(s.measurements.size());
    }
    return std::nullopt;
}

bool MeasurementDatabase::markDeleted(int number, bool* newlyDeleted) {
    if (number < 0) return false;
    for (Series& s : series) {
        if (number < s.measurements.size()) {
            Measurement& m = s.measurements[number];
            if (newlyDeleted) *newlyDeleted = !m.deleted;
            m.deleted = true;
            return true;
        }
        number -= int(s.measurements.size());
    }
    return false;
}

int MeasurementDatabase::purgeDeleted() {
    int removed = 0;
    for (Series& s : series)
        removed += int(s.measurements.removeIf([](const Measurement& m) { return m.deleted; }));
    return removed;
}

int MeasurementDatabase::liveRecordCount() const {
    int count = 0;
    for (const Series& s : series)
        for (const Measurement& m : s.measurements) count += m.deleted ? 0 : 1;
    return count;
}

// Matching is on exact time equality, and every matching series goes; only measurements not
// already marked deleted are counted.
int MeasurementDatabase::removeSeries(const QDateTime& time, int* seriesRemoved) {
    int measurements = 0;
    const qsizetype removed = series.removeIf([&](const Series& s) {
        if (s.time != time) return false;
        for (const Measurement& m : s.measurements) measurements += m.deleted ? 0 : 1;
        return true;
    });
    if (seriesRemoved) *seriesRemoved = int(removed);
    return measurements;
}
