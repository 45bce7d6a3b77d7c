/*
 * Lays out the status bar's connection panel. The label fills the panel through the layout, while
 * the indicator, a child outside the layout, is moved by hand to a fixed twips offset and centred
 * vertically. setState and font changes resize the indicator and place it again; resizes only
 * place it.
 */
#include "ConnectionPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ConnectionIndicator.h"
#include "Twips.h"

ConnectionPanel::ConnectionPanel(QWidget* parent)
    : QWidget(parent), mIndicator(new ConnectionIndicator(this)), mLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("sbrMainConnection"));
    mLabel->setObjectName(QStringLiteral("lblConnection"));
    mLabel->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLabel);
    // The indicator is placed by hand over the text's leading spaces, not by the layout.
    mIndicator->raise();
    updateMinimumWidth();
}

void ConnectionPanel::setState(const ConnectionState& state) {
    mLabel->setText(state.statusText);
    // Trimmed, so the leading spaces that make room for the indicator are not read out.
    const QString text = state.statusText.trimmed();
    mLabel->setAccessibleName(text);
    mIndicator->setColour(state.indicator, text);
    mIndicator->setVisible(state.indicatorShown);
    updateMinimumWidth();
    placeIndicator();
}

void ConnectionPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeIndicator();
}

void ConnectionPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMinimumWidth();
        placeIndicator();
    }
}

void ConnectionPanel::placeIndicator() {
    const int x = TwipsToPixels(kIndicatorOffsetTwips, logicalDpiX());
    mIndicator->move(x, (height() - mIndicator->height()) / 2);
}

void ConnectionPanel::updateMinimumWidth() {
    // The label's text may still make the panel wider, but never narrower than this.
    setMinimumWidth(TwipsToPixels(kMinimumTwips, logicalDpiX()));
    // The indicator has to fit into the text's five leading spaces, whatever the font.
    const int room = 5 * mLabel->fontMetrics().horizontalAdvance(QLatin1Char(' ')) -
                     TwipsToPixels(kIndicatorOffsetTwips, logicalDpiX()) - 2;
    const int side = qMax(6, qMin(mIndicator->sizeHint().width(), room));
    mIndicator->setFixedSize(side, side);
}
