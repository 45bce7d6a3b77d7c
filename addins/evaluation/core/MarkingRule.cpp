/*
 * Picks the class a mean reaches and the limit a verdict is judged against.
 */
#include "MarkingRule.h"

QString MarkingRule::achievedClass(double mean) const {
    // Every class is checked; with ascending minimums the last one reached is the highest.
    QString reached = belowClasses;
    for (const PerformanceClass& c : classes)
        if (c.minimum <= mean) reached = c.name;
    return reached;
}

std::optional<double> MarkingRule::limit() const {
    if (requiredMinimum) return requiredMinimum;
    if (requiredClass) {
        for (const PerformanceClass& c : classes)
            if (c.name == *requiredClass) return c.minimum;
    }
    // The front class has the lowest minimum because the classes are ascending.
    if (!classes.isEmpty()) return classes.front().minimum;
    return std::nullopt;
}
