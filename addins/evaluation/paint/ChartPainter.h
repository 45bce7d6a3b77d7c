#pragma once

#include <QPainter>
#include <QRectF>

#include "PaintStyle.h"
#include "SeriesEvaluation.h"

// The values of a series along the road: by distance where the series has positions, else by record; the
// limit and the rule's class minimums as horizontal lines. The same drawing on a widget and in the PDF.
class ChartPainter {
public:
    static void paint(QPainter& painter, const QRectF& area, const SeriesEvaluation& series,
                      const PaintStyle& style);
};
