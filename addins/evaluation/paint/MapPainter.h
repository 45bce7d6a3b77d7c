#pragma once

#include <QPainter>
#include <QRectF>

#include "PaintStyle.h"
#include "SeriesEvaluation.h"

// The positions of a series on a plain background (no map tiles): each reading coloured by how it stands
// against the limit, with a scale bar and a north arrow. Without positions it says so.
class MapPainter {
public:
    static void paint(QPainter& painter, const QRectF& area, const SeriesEvaluation& series,
                      const PaintStyle& style);
};
