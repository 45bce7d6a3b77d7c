#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the splash window goes: the owner's corner moved by half the room the screen leaves around
// the window, then kept on the screen. Without an owner it is centred on the screen.
class SplashPlacement {
public:
    static QPoint TopLeft(const QRect& owner, const QSize& splash, const QRect& screen);
};
