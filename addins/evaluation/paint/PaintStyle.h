#pragma once

#include <QFont>
#include <QLocale>
#include <QString>

#include "Language.h"

// How the painters write: the language of their captions, the regional settings of their numbers, and
// the font they start from (a window passes its own; the report a printable size).
struct PaintStyle {
    int language = LNG_ENGLISH;
    QLocale locale;
    QFont font;
    QString unit;               // of the values, for the chart's axis (RuleSet::unit)
    int highlightedPoint = -1;  // index into SeriesEvaluation::points drawn larger (the window's selection)
};
