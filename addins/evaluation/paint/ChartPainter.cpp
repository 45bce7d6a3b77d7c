#include "ChartPainter.h"

void ChartPainter::paint(QPainter& painter, const QRectF& area, const SeriesEvaluation& series,
                         const PaintStyle& style) {
    Q_UNUSED(painter);
    Q_UNUSED(area);
    Q_UNUSED(series);
    Q_UNUSED(style);
}
