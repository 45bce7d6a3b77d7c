#pragma once

#include <optional>

#include "MarkingTypes.h"

// The user's choices for an evaluation.
struct EvaluationOptions {
    MarkingColour colour = MarkingColour::White;  // for records whose instrument gives no colour code
    RoadSurface surface = RoadSurface::Asphalt;
    Permanence permanence = Permanence::Permanent;
    std::optional<Quantity> quantity;   // default: the rule set's main quantity
    std::optional<double> minimum;      // the contract's limit; replaces the rule's requirement
    std::optional<int> markingAgeDays;  // for rules with an age window
};
