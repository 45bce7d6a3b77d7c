#pragma once

#include <QTimer>
#include <QWidget>

namespace LumoraDataExport {

// Sheets of data flying from the instrument into a file while an export runs; painted, so no animation
// file has to be found.
class ExportAnimation : public QWidget {
    Q_OBJECT

public:
    explicit ExportAnimation(QWidget* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return mTimer.isActive(); }
    QSize sizeHint() const override { return {280, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer mTimer;
    int mFrame = 0;
};

}  // namespace LumoraDataExport
