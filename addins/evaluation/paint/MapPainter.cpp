/*
 * Draws where a series' readings were taken, as a small local map inside `area`. It shows a route
 * line through the located points in series order, a coloured dot per reading, an enlarged
 * highlighted reading, a scale bar and a north arrow. Positions go to a flat plane in metres
 * around the middle of their bounding box, using metres per degree measured at that middle. One
 * pixels-per-metre factor then scales both axes, so shapes keep their proportions. A series
 * without any position gets a note instead.
 */
#include "MapPainter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "AxisTicks.h"
#include "EvaluationTexts.h"
#include "Geodesy.h"
#include "PointColours.h"

namespace {

// Metres per degree of latitude and of longitude at a place, from the ellipsoid: close enough to draw a
// survey of a few kilometres to scale.
QPointF metresPerDegree(const GeoPoint& at) {
    // Measures a 0.01° step in each direction. The latitude is clamped to ±89 so the half-steps
    // either side stay valid latitudes. x holds metres per degree of longitude (east), y metres
    // per degree of latitude (north).
    const double d = 0.01;
    const double lat = std::clamp(at.latitude, -89.0, 89.0);
    return {geodesicDistance({lat, at.longitude}, {lat, at.longitude + d}) / d,
            geodesicDistance({lat - d / 2, at.longitude}, {lat + d / 2, at.longitude}) / d};
}

QString distanceText(double metres, const QLocale& locale) {
    // 1000 m and more are shown in kilometres, with up to 6 significant digits; e.g. 2000 gives "2
    // km" and 500 gives "500 m".
    if (metres >= 1000) return locale.toString(metres / 1000, 'g', 6) + QStringLiteral(" km");
    return locale.toString(metres, 'g', 6) + QStringLiteral(" m");
}

}  // namespace

void MapPainter::paint(QPainter& painter, const QRectF& area, const SeriesEvaluation& series,
                       const PaintStyle& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.font);
    painter.setClipRect(area);
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double u = metrics.height();
    const QColor text(0x21, 0x21, 0x21);
    painter.fillRect(area, QColor(0xf5, 0xf3, 0xee));
    painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), u * 0.05));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    QList<int> located;
    for (qsizetype i = 0; i < series.points.size(); ++i)
        if (series.points[i].position) located.append(static_cast<int>(i));
    if (located.isEmpty()) {
        painter.setPen(text);
        painter.drawText(area.adjusted(u, u, -u, -u), Qt::AlignCenter | Qt::TextWordWrap,
                         evaluationText(ET_NO_POSITIONS, style.language));
        painter.restore();
        return;
    }

    // A plane around the survey's middle in metres, east to the right and north up.
    double latLow = 90, latHigh = -90, lonLow = 180, lonHigh = -180;
    for (int i : located) {
        const GeoPoint& g = *series.points[i].position;
        latLow = std::min(latLow, g.latitude), latHigh = std::max(latHigh, g.latitude);
        lonLow = std::min(lonLow, g.longitude), lonHigh = std::max(lonHigh, g.longitude);
    }
    // The middle of the bounding box, not the mean of the points.
    const GeoPoint middle{(latLow + latHigh) / 2, (lonLow + lonHigh) / 2};
    const QPointF scale = metresPerDegree(middle);
    const auto plane = [&](const GeoPoint& g) {
        return QPointF((g.longitude - middle.longitude) * scale.x(),
                       (g.latitude - middle.latitude) * scale.y());
    };
    // A single place still gets a sensible neighbourhood.
    const double width = std::max((lonHigh - lonLow) * scale.x(), 50.0);
    const double height = std::max((latHigh - latLow) * scale.y(), 50.0);
    const QRectF inner = area.adjusted(1.5 * u, 1.5 * u, -1.5 * u, -2.8 * u);
    // The smaller ratio lets both directions fit; e.g. an inner 200 × 150 px box for 1000 × 300 m
    // gives min(0.2, 0.5) = 0.2 px per metre.
    const double pixelsPerMetre = std::min(inner.width() / width, inner.height() / height);
    const auto toDevice = [&](const GeoPoint& g) {
        const QPointF m = plane(g);
        return QPointF(inner.center().x() + m.x() * pixelsPerMetre,
                       inner.center().y() - m.y() * pixelsPerMetre);
    };

    // The way the series went, then the readings on it.
    if (located.size() > 1) {
        QPainterPath path(toDevice(*series.points[located.front()].position));
        for (int i : located) path.lineTo(toDevice(*series.points[i].position));
        painter.setPen(QPen(QColor(0x90, 0xa4, 0xae), u * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    const bool hasLimit = series.limit.has_value();
    const double radius = u * 0.22;
    // Each dot gets a white outline so neighbouring dots stay apart.
    painter.setPen(QPen(Qt::white, u * 0.04));
    for (int i : located) {
        painter.setBrush(PointColours::of(series.points[i], hasLimit));
        painter.drawEllipse(toDevice(*series.points[i].position), radius, radius);
    }
    // The index is checked against both ends of the list and must have a position before it is
    // drawn.
    if (style.highlightedPoint >= 0 && style.highlightedPoint < series.points.size() &&
        series.points[style.highlightedPoint].position) {
        const SeriesPoint& p = series.points[style.highlightedPoint];
        painter.setPen(QPen(text, u * 0.08));
        painter.setBrush(PointColours::of(p, hasLimit));
        painter.drawEllipse(toDevice(*p.position), radius * 2, radius * 2);
    }

    // Scale bar, bottom left: a round length of about a quarter of the width.
    const double barMetres = AxisTicks::roundStepAtMost(inner.width() / 4 / pixelsPerMetre);
    const double barLength = barMetres * pixelsPerMetre;
    const QPointF barStart(area.left() + u, area.bottom() - 0.9 * u);
    painter.setPen(QPen(text, u * 0.08, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(barStart, barStart + QPointF(barLength, 0));
    // End marks rise 0.3 lines at both ends of the bar.
    painter.drawLine(barStart, barStart - QPointF(0, 0.3 * u));
    painter.drawLine(barStart + QPointF(barLength, 0), barStart + QPointF(barLength, -0.3 * u));
    painter.drawText(QRectF(barStart.x() + barLength + 0.3 * u, barStart.y() - 0.8 * u, area.width(), u),
                     Qt::AlignLeft | Qt::AlignVCenter, distanceText(barMetres, style.locale));

    // North arrow, top right.
    const QPointF tip(area.right() - u, area.top() + 0.5 * u);
    QPainterPath arrow(tip);
    arrow.lineTo(tip + QPointF(0.35 * u, 1.1 * u));
    arrow.lineTo(tip + QPointF(0, 0.85 * u));
    arrow.lineTo(tip + QPointF(-0.35 * u, 1.1 * u));
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(text);
    painter.drawPath(arrow);
    painter.setPen(text);
    painter.drawText(QRectF(tip.x() - u, tip.y() + 1.1 * u, 2 * u, u), Qt::AlignCenter, QStringLiteral("N"));
    painter.restore();
}
