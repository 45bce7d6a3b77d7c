#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "MarkingTypes.h"

// One performance class: its name and the least mean that reaches it.
struct PerformanceClass {
    QString name;
    double minimum = 0;
};

// The classes of one kind of marking (colour, surface, permanence, quantity) in a rule set. An absent
// colour, surface or permanence means "any"; a rule with an age window applies only to markings of a known
// age inside it.
struct MarkingRule {
    std::optional<MarkingColour> colour;
    std::optional<RoadSurface> surface;
    std::optional<Permanence> permanence;
    Quantity quantity = Quantity::RL;
    std::optional<int> minAgeDays, maxAgeDays;
    QList<PerformanceClass> classes;  // ascending minimums
    QString belowClasses;             // the class of a mean below every minimum ("R0"; may be empty)
    std::optional<QString> requiredClass;
    std::optional<double> requiredMinimum;

    // The highest class whose minimum is at most `mean`, else belowClasses.
    QString achievedClass(double mean) const;
    // The limit a verdict is taken against: the required minimum, else the required class's minimum, else
    // the lowest class's minimum (a marking passes when it reaches any class at all).
    std::optional<double> limit() const;
};
