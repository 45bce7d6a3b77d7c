#pragma once

#include <QWidget>

#include "ConnectionState.h"

// The round connection indicator of the status bar: a filled circle in the colour of the state.
class ConnectionIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionIndicator(QWidget* parent = nullptr);

    IndicatorColour colour() const { return mColour; }
    // `meaning` is what the colour says ("Not connected", ...), for screen readers.
    void setColour(IndicatorColour colour, const QString& meaning);
    // The colour as the indicator paints it.
    static QColor paintColour(IndicatorColour colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IndicatorColour mColour = IndicatorColour::Red;
};
