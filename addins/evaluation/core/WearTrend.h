#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// One survey of a location: its day and the mean RL measured then.
struct WearSurvey {
    QDate date;
    double mean = 0;
};

// A least-squares line through the surveys' means. The time line runs over years since the first survey; the
// age line over the natural logarithm of the marking's age in days, where the application day is known.
struct WearTrend {
    QList<WearSurvey> surveys;  // by date
    double perYear = 0;         // RL change per year
    double atFirst = 0;         // the line's RL at the first survey
    std::optional<double> limit;
    std::optional<QDate> limitReached;  // where the time line meets the limit, when it falls
    std::optional<double> perLogDay;    // the age line's slope: RL per unit of ln(age in days)
    std::optional<double> atLogDayZero;
    std::optional<QDate> limitReachedByAge;  // where the age line meets the limit, when it falls
};

// At least three surveys on at least two days make a trend; none otherwise. `applied` is the marking's
// application day; surveys on or before it leave the age line out.
std::optional<WearTrend> wearTrend(QList<WearSurvey> surveys, std::optional<double> limit,
                                   std::optional<QDate> applied = std::nullopt);
