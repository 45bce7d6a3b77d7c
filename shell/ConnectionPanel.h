#pragma once

#include <QWidget>

#include "ConnectionState.h"

class ConnectionIndicator;
class QLabel;

// The status bar's connection panel: the indicator near its left edge and the connection text, whose
// leading spaces keep it clear of the indicator. At least 2800 twips wide, wider when the text needs it.
class ConnectionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumTwips = 2800;
    // Where the indicator sits, from the panel's left edge.
    static constexpr int kIndicatorOffsetTwips = 60;

    explicit ConnectionPanel(QWidget* parent = nullptr);

    void setState(const ConnectionState& state);
    ConnectionIndicator* indicator() const { return mIndicator; }
    QLabel* label() const { return mLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeIndicator();
    void updateMinimumWidth();

    ConnectionIndicator* mIndicator;
    QLabel* mLabel;
};
