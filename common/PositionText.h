#pragma once

#include <QString>
#include <optional>

// The instrument's position texts ("N+51.52413°", "O+007.46215°", "-7.4652", "S 33.9}"): an optional
// hemisphere letter (N, S, E, O, W), a sign, decimal degrees and a degree sign ("°", or "}" as some firmware
// sends it).

// Decimal degrees with a sign: the hemisphere letter goes, a south or west one becoming a minus, and a
// minus in the number turns the side round again. A text without a letter keeps all its digits.
QString signedCoordinateText(QString text);

// The position text as signed decimal degrees; none for an empty text, degrees and minutes, anything that is
// not a number, or a value beyond `limit` (90 for a latitude, 180 for a longitude).
std::optional<double> coordinateDegrees(const QString& text, double limit);
