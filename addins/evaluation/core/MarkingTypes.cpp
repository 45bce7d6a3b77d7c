/*
 * Converts the marking enums to and from the names used in rule files and on the command line, and
 * maps instrument colour codes to colours. Each name table lists its names in enum order, so an
 * enumerator's integer value indexes its name, and the index of a matching name casts back to the
 * enumerator.
 */
#include "MarkingTypes.h"

namespace {

// Matching ignores case, so "white", "White" and "WHITE" all give MarkingColour::White; a name
// found in no slot gives none.
template <typename E, std::size_t N>
std::optional<E> fromName(const QString& name, const QLatin1String (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (name.compare(names[i], Qt::CaseInsensitive) == 0) return static_cast<E>(i);
    return std::nullopt;
}

// Each table's order must match its enum's declaration order, since both directions of conversion
// depend on it.
const QLatin1String kColours[] = {QLatin1String("white"), QLatin1String("yellow")};
const QLatin1String kSurfaces[] = {QLatin1String("asphalt"), QLatin1String("concrete")};
const QLatin1String kPermanence[] = {QLatin1String("permanent"), QLatin1String("temporary")};
const QLatin1String kQuantities[] = {QLatin1String("RL"), QLatin1String("Qd")};

}  // namespace

QString colourName(MarkingColour colour) { return kColours[static_cast<int>(colour)]; }
QString surfaceName(RoadSurface surface) { return kSurfaces[static_cast<int>(surface)]; }
QString permanenceName(Permanence permanence) { return kPermanence[static_cast<int>(permanence)]; }
QString quantityName(Quantity quantity) { return kQuantities[static_cast<int>(quantity)]; }
std::optional<MarkingColour> colourFromName(const QString& name) {
    return fromName<MarkingColour>(name, kColours);
}
std::optional<RoadSurface> surfaceFromName(const QString& name) {
    return fromName<RoadSurface>(name, kSurfaces);
}
std::optional<Permanence> permanenceFromName(const QString& name) {
    return fromName<Permanence>(name, kPermanence);
}
std::optional<Quantity> quantityFromName(const QString& name) {
    return fromName<Quantity>(name, kQuantities);
}

std::optional<MarkingColour> colourFromCode(int code) {
    switch (code) {
        case 1:
            return MarkingColour::White;
        case 2:
            return MarkingColour::Yellow;
        default:
            return std::nullopt;
    }
}
