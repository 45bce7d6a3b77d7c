#pragma once

#include <QColor>

#include "SeriesPoint.h"

// One colour per kind of reading, the same in the chart, the map and their legends.
namespace PointColours {
inline const QColor kPass{0x2e, 0x7d, 0x32};
inline const QColor kFail{0xc6, 0x28, 0x28};
inline const QColor kNotCounted{0x9e, 0x9e, 0x9e};
inline const QColor kUnjudged{0x15, 0x65, 0xc0};  // no limit to judge by

inline QColor of(const SeriesPoint& p, bool hasLimit) {
    if (!p.counted) return kNotCounted;
    if (!hasLimit) return kUnjudged;
    return p.belowLimit ? kFail : kPass;
}
}  // namespace PointColours
