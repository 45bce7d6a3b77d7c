#pragma once

#include <QString>
#include <QtGlobal>

// The shell's own version as it reports it: major, minor and revision.
struct AppVersion {
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Revision = 0;

    QString dotted() const { return QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Revision); }
};
