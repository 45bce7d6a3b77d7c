#include "SplashPlacement.h"

#include <QtGlobal>

QPoint SplashPlacement::TopLeft(const QRect& owner, const QSize& splash, const QRect& screen) {
    const QPoint corner = owner.isValid() ? owner.topLeft() : screen.topLeft();
    QPoint at(corner.x() + (screen.width() - splash.width()) / 2,
              corner.y() + (screen.height() - splash.height()) / 2);
    // An owner far right or down (or on another screen) would push the window off the screen.
    at.setX(qMax(screen.left(), qMin(at.x(), screen.right() + 1 - splash.width())));
    at.setY(qMax(screen.top(), qMin(at.y(), screen.bottom() + 1 - splash.height())));
    return at;
}
