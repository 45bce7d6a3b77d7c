#pragma once

#include <QtGlobal>

// Sizes given in twips (1440 to the inch) as pixels at a screen's logical resolution, rounded up so
// that a minimum never comes out smaller than asked.
inline int TwipsToPixels(int twips, int dotsPerInch) {
    return static_cast<int>((static_cast<qint64>(twips) * dotsPerInch + 1439) / 1440);
}
