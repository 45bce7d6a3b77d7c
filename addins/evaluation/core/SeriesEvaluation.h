#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "MarkingRule.h"
#include "SeriesPoint.h"
#include "Statistics.h"
#include "SurveySeries.h"
#include "Verdict.h"

// The outcome for one series: which rule applied, the figures, the class reached and the verdict.
struct SeriesEvaluation {
    SurveySeries series;
    QString label;        // as SurveySeries::label
    int firstRecord = 0;  // 0-based database number of its first record
    QStringList texts;    // the series texts of its first record (Location … Standard)
    MarkingColour colour = MarkingColour::White;
    bool colourFromInstrument = false;  // the records' colour codes said it, not the user's choice
    Quantity quantity = Quantity::RL;
    std::optional<MarkingRule> rule;  // none when the rule set has none for this marking
    Statistics stats;                 // of the counted points
    QString achievedClass;            // empty without a rule or without readings
    std::optional<double> limit;
    Verdict verdict = Verdict::None;
    QList<SeriesPoint> points;  // every record of the series, in database order

    // The chart's horizontal axis: distance when every counted point has one and the series goes somewhere,
    // else the record.
    bool byDistance() const;
    // Points with a position, for the map.
    int positionCount() const;
};
