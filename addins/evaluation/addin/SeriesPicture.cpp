#include "SeriesPicture.h"

#include <QPainter>

SeriesPicture::SeriesPicture(Painter painter, QWidget* parent) : QWidget(parent), mPainter(painter) {
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void SeriesPicture::setSeries(const SeriesEvaluation* series, const PaintStyle& style) {
    // A copy: the window's evaluation is replaced whenever a choice changes.
    mSeries = series ? std::optional<SeriesEvaluation>(*series) : std::nullopt;
    mStyle = style;
    update();
}

void SeriesPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A frame like the table's, so the pictures read as panes of the window.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!mSeries || !mPainter) return;
    painter.setFont(mStyle.font);
    mPainter(painter, QRectF(rect()).adjusted(6, 6, -6, -6), *mSeries, mStyle);
}
