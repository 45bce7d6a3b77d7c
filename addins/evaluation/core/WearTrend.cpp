/*
 * Fits wear lines through dated survey means. One line runs over years since the first survey; the
 * other, when the application day comes before every survey, runs over the logarithm of age in
 * days. Each falling line is solved for the day it meets the limit, and days that are non-finite
 * or more than 200 years off are dropped.
 */
#include "WearTrend.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDaysPerYear = 365.25;

struct Line {
    double slope = 0, intercept = 0;
};

// Ordinary least squares; none when every x is the same.
std::optional<Line> fit(const QList<double>& x, const QList<double>& y) {
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (int i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (int i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (sxx <= 0) return std::nullopt;
    const double slope = sxy / sxx;
    return Line{slope, my - slope * mx};
}

// A day that far off is no prediction anybody can use.
std::optional<QDate> dayAfter(const QDate& start, double days) {
    if (!std::isfinite(days) || std::abs(days) > 200 * kDaysPerYear) return std::nullopt;
    return start.addDays(static_cast<qint64>(std::llround(days)));
}

}  // namespace

std::optional<WearTrend> wearTrend(QList<WearSurvey> surveys, std::optional<double> limit,
                                   std::optional<QDate> applied) {
    std::sort(surveys.begin(), surveys.end(),
              [](const WearSurvey& a, const WearSurvey& b) { return a.date < b.date; });
    // Sorting first makes the first survey the earliest. Three surveys are required even though
    // two would already fit a line.
    if (surveys.size() < 3) return std::nullopt;
    const QDate first = surveys.first().date;
    QList<double> years, means;
    for (const WearSurvey& s : surveys) {
        years << first.daysTo(s.date) / kDaysPerYear;
        means << s.mean;
    }
    const std::optional<Line> line = fit(years, means);
    if (!line) return std::nullopt;
    WearTrend t;
    t.surveys = surveys;
    t.perYear = line->slope;
    t.atFirst = line->intercept;
    t.limit = limit;
    if (limit && line->slope < 0)
        t.limitReached = dayAfter(first, (*limit - line->intercept) / line->slope * kDaysPerYear);
    // The earliest survey must fall strictly after the application day, so every age is at least
    // one day and its logarithm is finite and non-negative.
    if (applied && applied->isValid() && applied->daysTo(first) > 0) {
        QList<double> logAge;
        for (const WearSurvey& s : surveys) logAge << std::log(static_cast<double>(applied->daysTo(s.date)));
        if (const std::optional<Line> age = fit(logAge, means)) {
            t.perLogDay = age->slope;
            t.atLogDayZero = age->intercept;
            if (limit && age->slope < 0)
                t.limitReachedByAge = dayAfter(*applied, std::exp((*limit - age->intercept) / age->slope));
        }
    }
    return t;
}
