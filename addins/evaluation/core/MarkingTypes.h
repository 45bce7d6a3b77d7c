#pragma once

#include <QString>
#include <optional>

// What a rule is chosen by. The names are those of the rule files and of the command line's options.
enum class MarkingColour { White, Yellow };
enum class RoadSurface { Asphalt, Concrete };
enum class Permanence { Permanent, Temporary };
enum class Quantity { RL, Qd };

QString colourName(MarkingColour colour);  // "white", "yellow"
QString surfaceName(RoadSurface surface);  // "asphalt", "concrete"
QString permanenceName(Permanence permanence);
QString quantityName(Quantity quantity);  // "RL", "Qd"
std::optional<MarkingColour> colourFromName(const QString& name);
std::optional<RoadSurface> surfaceFromName(const QString& name);
std::optional<Permanence> permanenceFromName(const QString& name);
std::optional<Quantity> quantityFromName(const QString& name);

// The marking colour an instrument's colour code stands for: 1 white, 2 yellow; none for any other code
// (no colour, or one no rule set knows), which then takes the user's choice.
std::optional<MarkingColour> colourFromCode(int code);
