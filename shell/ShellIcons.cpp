#include "ShellIcons.h"

#include <QFile>

namespace {
QString resourcePath(const QString& resourceName) {
    return QStringLiteral(":/art/%1.png").arg(resourceName);
}
}  // namespace

QIcon ShellIcon(const QString& resourceName) {
    const QString path = resourcePath(resourceName);
    // QIcon picks up the "@2x" sibling by itself.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap ShellPicture(const QString& resourceName) {
    const QString path = resourcePath(resourceName);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}
