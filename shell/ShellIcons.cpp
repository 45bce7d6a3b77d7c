#include "ShellIcons.h"

#include <QFile>
#include <QGuiApplication>

namespace {
QString resourcePath(const QString& resourceName, bool large = false) {
    return QStringLiteral(":/art/%1%2.png").arg(resourceName, large ? QStringLiteral("@2x") : QString());
}

// A drawing of its own for the menus' size, where a toolbar picture has one.
QString menuPath(const QString& resourceName) { return QStringLiteral(":/art/%1-16.png").arg(resourceName); }
}  // namespace

QIcon ShellIcon(const QString& resourceName) {
    const QString path = resourcePath(resourceName);
    if (!QFile::exists(path)) return QIcon();
    // Both drawings go in whatever the screens are now: QIcon would look for the "@2x" one only when the
    // application started on a high-density screen, and a window may move to one later.
    QIcon icon;
    icon.addPixmap(QPixmap(path));
    const QString large = resourcePath(resourceName, true);
    if (QFile::exists(large)) icon.addPixmap(QPixmap(large));
    if (const QString small = menuPath(resourceName); QFile::exists(small)) icon.addPixmap(QPixmap(small));
    return icon;
}

QPixmap ShellPicture(const QString& resourceName) {
    const QString path = resourcePath(resourceName);
    if (!QFile::exists(path)) return QPixmap();
    const QString large = resourcePath(resourceName, true);
    if (qApp && qApp->devicePixelRatio() > 1.0 && QFile::exists(large)) {
        // Same size on the screen, drawn with twice the pixels.
        QPixmap picture(large);
        picture.setDevicePixelRatio(2.0);
        return picture;
    }
    return QPixmap(path);
}
