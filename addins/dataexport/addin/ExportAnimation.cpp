/*
 * Paints an instrument on the left and a sheet of paper on the right, and while a 60 ms timer
 * runs, moves three small sheets along an arc between them. start resets the frame and starts the
 * timer, and stop halts it. Each timeout advances a frame counter that wraps at 40 and repaints,
 * so one trip takes 2.4 seconds.
 */
#include "ExportAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace LumoraDataExport {

namespace {
constexpr int kFrames = 40;
constexpr int kSheets = 3;
}  // namespace

ExportAnimation::ExportAnimation(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mTimer.setInterval(60);
    connect(&mTimer, &QTimer::timeout, this, [this] {
        mFrame = (mFrame + 1) % kFrames;
        update();
    });
}

void ExportAnimation::start() {
    mFrame = 0;
    mTimer.start();
    update();
}

void ExportAnimation::stop() {
    mTimer.stop();
    update();
}

void ExportAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const int h = height();
    // The drawing scales with the height less an 8-pixel margin, capped at 48; at the minimum
    // height of 56, unit is 48.
    const int unit = qMin(h - 8, 48);
    const int top = (h - unit) / 2;

    // The instrument on the left: a housing with a display.
    const QRectF device(4, top, unit * 0.7, unit);
    p.setPen(QPen(pal.color(QPalette::WindowText), 1.5));
    p.setBrush(pal.color(QPalette::Button));
    p.drawRoundedRect(device, 4, 4);
    p.setBrush(pal.color(QPalette::Highlight));
    p.drawRect(QRectF(device.left() + 5, device.top() + 6, device.width() - 10, unit * 0.3));

    // The file on the right: a sheet with a folded corner.
    const QRectF file(width() - 4 - unit * 0.75, top, unit * 0.75, unit);
    QPainterPath sheet;
    const qreal fold = unit * 0.22;
    sheet.moveTo(file.topLeft());
    sheet.lineTo(file.right() - fold, file.top());
    sheet.lineTo(file.right(), file.top() + fold);
    sheet.lineTo(file.bottomRight());
    sheet.lineTo(file.bottomLeft());
    sheet.closeSubpath();
    p.setBrush(pal.color(QPalette::Base));
    p.drawPath(sheet);
    for (int line = 1; line <= 4; ++line) {
        const qreal y = file.top() + fold + line * (file.height() - fold) / 5.5;
        p.drawLine(QPointF(file.left() + 5, y), QPointF(file.right() - 5, y));
    }

    // When stopped, only the instrument and the file are drawn.
    if (!isRunning()) return;
    // Small sheets travel along an arc from the instrument to the file.
    const qreal from = device.right() + 6;
    // The end point stops 18 pixels short of the file, so the 12-pixel-wide sheet lands just
    // before it.
    const qreal to = file.left() - 18;
    for (int s = 0; s < kSheets; ++s) {
        // The sheets run a third of a trip apart. At frame 10, sheet 0 is at t 0.25, sheet 1 at
        // 0.583 and sheet 2 at 0.917; fmod wraps each back to the start.
        const qreal t = std::fmod((mFrame + s * kFrames / double(kSheets)) / kFrames, 1.0);
        const qreal x = from + (to - from) * t;
        // sin(t·π) is 0 at both ends and 1 midway, so each sheet rises from top + 0.55·unit to top
        // + 0.1·unit at the middle of its trip.
        const qreal y = top + unit * 0.55 - std::sin(t * M_PI) * unit * 0.45;
        p.setBrush(pal.color(QPalette::Base));
        p.drawRect(QRectF(x, y, 12, 15));
        p.drawLine(QPointF(x + 3, y + 5), QPointF(x + 9, y + 5));
        p.drawLine(QPointF(x + 3, y + 9), QPointF(x + 9, y + 9));
    }
}

}  // namespace LumoraDataExport
