/*
 * Draws one series as a chart inside `area`. It first collects the points to plot, then derives
 * round tick scales for both axes and reserves margins for the labels. It then draws the grid,
 * tick labels, axis titles, class and limit lines, the axes, a line through the counted readings
 * and one dot per reading. Every size is a multiple of the font's line height. The painter's state
 * is saved on entry and restored on each of the three return paths.
 */
#include "ChartPainter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "AxisTicks.h"
#include "EvaluationTexts.h"
#include "PointColours.h"

namespace {

// One plotted reading in data units: x is the distance or the record number, y is the value.
// `counted` decides whether the joining line passes through it, and `index` is its position in
// `series.points`, matched against `highlightedPoint`.
struct Placed {
    double x, y;
    QColor colour;
    bool counted;
    int index;
};

// Digits a tick label needs: 0 for steps of 1 or more, else ceil(-log10(step)); e.g. 0.2 gives
// ceil(0.70) = 1, and 0.05 gives ceil(1.30) = 2.
int decimalsFor(double step) { return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step))); }

}  // namespace

void ChartPainter::paint(QPainter& painter, const QRectF& area, const SeriesEvaluation& series,
                         const PaintStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.font);
    painter.setClipRect(area);
    painter.setBrush(Qt::NoBrush);
    const QFontMetricsF metrics(painter.font(), painter.device());
    // One line of text is the measure of every gap, mark and line width, so the chart scales with the device.
    const double u = metrics.height();
    painter.fillRect(area, Qt::white);

    const bool byDistance = series.byDistance();
    const bool hasLimit = series.limit.has_value();
    QList<Placed> placed;
    for (qsizetype i = 0; i < series.points.size(); ++i) {
        const SeriesPoint& p = series.points[i];
        // A point without a distance has no place on a distance axis, so `placed` can be shorter
        // than `series.points`.
        if (byDistance && !p.distance) continue;
        placed.append({byDistance ? *p.distance : double(p.number), p.value, PointColours::of(p, hasLimit),
                       p.counted, static_cast<int>(i)});
    }

    // Starting at 0 keeps zero on the y scale, which `cover` below also starts from.
    double yHigh = 0;
    for (const Placed& p : placed) yHigh = std::max(yHigh, p.y);
    if (series.limit) yHigh = std::max(yHigh, *series.limit);
    // Adds 8% headroom above the highest value or limit, with at least 1 so an all-zero series
    // still gets a scale; e.g. a top of 250 asks for ticks up to 270.
    const AxisTicks yTicks = AxisTicks::cover(0, std::max(yHigh * 1.08, 1.0), 5);
    double xLow = placed.isEmpty() ? 0 : placed.front().x, xHigh = xLow;
    for (const Placed& p : placed) xLow = std::min(xLow, p.x), xHigh = std::max(xHigh, p.x);
    // Records 1 to 10 become 0.5 to 10.5, so the first and last dots sit half a place in from the
    // edges.
    if (!byDistance) xLow -= 0.5, xHigh += 0.5;  // records are places, not points on a line
    // A distance axis always starts at 0; record ticks fall on whole numbers only.
    const AxisTicks xTicks = AxisTicks::cover(byDistance ? 0 : xLow, xHigh, 6, !byDistance);
    // By distance the axis ends at the round top tick; by record it spans exactly the padded
    // range, so ticks outside it are skipped below.
    const double xFrom = byDistance ? 0 : xLow, xTo = byDistance ? xTicks.high : xHigh;

    // Room for the tick labels and axis titles on the left and below, the class names on the right.
    const int yDecimals = decimalsFor(yTicks.step);
    double yLabelWidth = 0;
    for (double v : yTicks.values)
        yLabelWidth =
            std::max(yLabelWidth, metrics.horizontalAdvance(style.locale.toString(v, 'f', yDecimals)));
    double classLabelWidth = 0;
    if (series.rule)
        for (const PerformanceClass& c : series.rule->classes)
            classLabelWidth = std::max(classLabelWidth, metrics.horizontalAdvance(c.name));
    // The left margin holds the rotated y title and the widest y label, the right margin the
    // widest class name, and the bottom 2.5 lines the x labels and x title.
    const QRectF plot = area.adjusted(1.4 * u + yLabelWidth, 0.7 * u, -(classLabelWidth + 0.6 * u), -2.5 * u);
    // An area too small for a plot keeps only the white fill.
    if (plot.width() < 2 * u || plot.height() < 2 * u) {
        painter.restore();
        return;
    }
    const auto toX = [&](double x) { return plot.left() + (x - xFrom) / (xTo - xFrom) * plot.width(); };
    // Device y grows downward, so values are measured up from the plot's bottom edge.
    const auto toY = [&](double y) {
        return plot.bottom() - (y - yTicks.low) / (yTicks.high - yTicks.low) * plot.height();
    };

    // Grid and tick labels.
    const QColor text(0x21, 0x21, 0x21);
    painter.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), u * 0.04));
    for (double v : yTicks.values)
        painter.drawLine(QPointF(plot.left(), toY(v)), QPointF(plot.right(), toY(v)));
    painter.setPen(text);
    for (double v : yTicks.values) {
        const QRectF r(area.left() + 1.2 * u, toY(v) - u / 2, yLabelWidth, u);
        painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter, style.locale.toString(v, 'f', yDecimals));
    }
    const int xDecimals = decimalsFor(xTicks.step);
    for (double v : xTicks.values) {
        // The 1e-9 tolerance keeps ticks that land on an axis end despite rounding.
        if (v < xFrom - 1e-9 || v > xTo + 1e-9) continue;
        const double x = toX(v);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 0.25 * u));
        const QString label = style.locale.toString(v, 'f', xDecimals);
        const double w = metrics.horizontalAdvance(label);
        // The label box is one line wider on each side than the text, so the centred label is not
        // cut at the box edges.
        painter.drawText(QRectF(x - w / 2 - u, plot.bottom() + 0.25 * u, w + 2 * u, u), Qt::AlignCenter,
                         label);
    }

    // Axis titles.
    const QString xTitle = evaluationText(byDistance ? ET_DISTANCE_M : ET_RECORD, style.language);
    painter.drawText(QRectF(plot.left(), area.bottom() - 1.2 * u, plot.width(), u), Qt::AlignCenter, xTitle);
    const QString yTitle =
        quantityName(series.quantity) +
        (style.unit.isEmpty() ? QString() : QStringLiteral(" (") + style.unit + QLatin1Char(')'));
    painter.save();
    // After the translation and the -90° turn the title reads bottom to top, and a box from
    // -height/2 centres it on the plot's middle.
    painter.translate(area.left() + 0.1 * u, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), u), Qt::AlignCenter, yTitle);
    painter.restore();

    // The class minimums, then the limit over them.
    if (series.rule) {
        painter.setPen(QPen(QColor(0x75, 0x75, 0x75), u * 0.05, Qt::DashLine));
        for (const PerformanceClass& c : series.rule->classes) {
            // Class minimums above the top tick are not drawn, and neither is their name.
            if (c.minimum > yTicks.high) continue;
            const double y = toY(c.minimum);
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.drawText(QRectF(plot.right() + 0.3 * u, y - u / 2, classLabelWidth + 0.3 * u, u),
                             Qt::AlignLeft | Qt::AlignVCenter, c.name);
        }
    }
    // The limit comes after the class lines, so it lies on top of any class line at the same
    // height; its label sits just above it.
    if (series.limit) {
        const double y = toY(*series.limit);
        painter.setPen(QPen(PointColours::kFail, u * 0.1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString label =
            evaluationText(ET_LIMIT_LINE, style.language, style.locale.toString(*series.limit, 'f', 1));
        painter.drawText(QRectF(plot.left() + 0.3 * u, y - 1.05 * u, plot.width() - 0.6 * u, u),
                         Qt::AlignLeft | Qt::AlignBottom, label);
    }

    // Axes.
    painter.setPen(QPen(text, u * 0.06));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // 15 m values alone are drawn, but they are no readings of the evaluation.
    if (series.stats.count == 0)
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap,
                         evaluationText(ET_NO_READINGS, style.language));
    // Without placed points the chart ends after the axes; the no-readings note may already have
    // been written.
    if (placed.isEmpty()) {
        painter.restore();
        return;
    }

    // The counted readings joined in their order along the road, then every reading as a dot.
    QList<Placed> line;
    for (const Placed& p : placed)
        if (p.counted) line.append(p);
    // A stable sort keeps readings at equal positions in their `series.points` order.
    std::stable_sort(line.begin(), line.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    if (line.size() > 1) {
        QPainterPath path(QPointF(toX(line.front().x), toY(line.front().y)));
        for (const Placed& p : line) path.lineTo(toX(p.x), toY(p.y));
        painter.setPen(QPen(QColor(0x61, 0x61, 0x61), u * 0.05));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    // A third of the width per point, kept between 0.08 and 0.22 lines; e.g. a 600 px plot with
    // 100 points and u = 20 gives 2 px, inside [1.6, 4.4].
    const double radius = std::clamp(plot.width() / placed.size() / 3, u * 0.08, u * 0.22);
    painter.setPen(Qt::NoPen);
    for (const Placed& p : placed) {
        painter.setBrush(p.colour);
        painter.drawEllipse(QPointF(toX(p.x), toY(p.y)), radius, radius);
    }
    // The highlighted reading is drawn last, at twice the radius with an outline, so it lies over
    // its neighbours; an index matching no placed point draws nothing.
    for (const Placed& p : placed) {
        if (p.index != style.highlightedPoint) continue;
        painter.setPen(QPen(text, u * 0.08));
        painter.setBrush(p.colour);
        painter.drawEllipse(QPointF(toX(p.x), toY(p.y)), radius * 2, radius * 2);
    }
    painter.restore();
}
