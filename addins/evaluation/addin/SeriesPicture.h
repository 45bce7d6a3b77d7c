#pragma once

#include <QWidget>

#include "PaintStyle.h"
#include "SeriesEvaluation.h"

// A picture of one series drawn by one of the evaluation's painters (the chart or the map), the same
// drawing the report prints. It takes no focus; the window names it for screen readers.
class SeriesPicture : public QWidget {
    Q_OBJECT

public:
    using Painter = void (*)(QPainter&, const QRectF&, const SeriesEvaluation&, const PaintStyle&);

    SeriesPicture(Painter painter, QWidget* parent = nullptr);

    // Nothing is drawn without a series.
    void setSeries(const SeriesEvaluation* series, const PaintStyle& style);
    const SeriesEvaluation* series() const { return mSeries ? &*mSeries : nullptr; }

    QSize sizeHint() const override { return {360, 240}; }
    QSize minimumSizeHint() const override { return {240, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter mPainter;
    std::optional<SeriesEvaluation> mSeries;
    PaintStyle mStyle;
};
