#include "ConnectionIndicator.h"

#include <QPainter>

ConnectionIndicator::ConnectionIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picConnectionLED"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void ConnectionIndicator::setColour(IndicatorColour colour, const QString& meaning) {
    setAccessibleName(meaning);
    setAccessibleDescription(meaning);
    if (colour == mColour) return;
    mColour = colour;
    update();
}

QColor ConnectionIndicator::paintColour(IndicatorColour colour) {
    // The stored values are BGR, as the operator's old settings and screenshots know them.
    const quint32 bgr = static_cast<quint32>(colour);
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QSize ConnectionIndicator::sizeHint() const {
    // About the height of a capital letter, so it sits beside the status text like a bullet.
    const int side = qMax(8, fontMetrics().capHeight() + 3);
    return {side, side};
}

void ConnectionIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = paintColour(mColour);
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
