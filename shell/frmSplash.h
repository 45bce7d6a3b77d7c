#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "SplashRule.h"

class Clock;
class QLabel;
class QWindow;

// The window shown while the shell starts: brand, title, version and notices. It stays at least the
// minimum time and until the main window has finished starting.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash(qint32 vendor, Clock& clock, QWidget* parent = nullptr);

    // Shows the window over `frmParent` (its owner while shown) for at least `intMinDisplayTime`
    // seconds from now; false when it was showing already (the time then starts anew).
    bool ShowDialog(QWidget* frmParent, qint32 intMinDisplayTime);
    // Hiding is permitted from now on.
    void InitalizeHideDialog();
    bool IsShowing() const;

    // The timer's check, once a second: hides the window when the time has come.
    void TimerTick();

    QLabel* imgBrand = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblLegal = nullptr;
    QLabel* lblNotice1 = nullptr;
    QLabel* lblNotice2 = nullptr;

signals:
    // The window has hidden itself.
    void Hidden();

private:
    Clock& mClock;
    SplashRule mRule;
    QTimer mTimer;
    QPointer<QWindow> mPreviousOwner;
};
