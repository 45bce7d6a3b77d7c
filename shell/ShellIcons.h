#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The shell's pictures by resource name ("APP_ICON", "CONNECT", "SPLASH_KAVELL", ...), each kept at two
// sizes so that it stays sharp on high-density screens. A name without a picture gives a null icon or
// pixmap: the caller then shows none.
QIcon ShellIcon(const QString& resourceName);
QPixmap ShellPicture(const QString& resourceName);
