#pragma once

#include <QList>
#include <QString>

#include "AppVersion.h"

class CInstalledModules;

// The about box's tree of versions as data: "Application", "Drivers" and "Add-Ins" in bold and
// expanded, each holding its entries.
class AboutTree {
public:
    struct Node {
        // A text of the shell's table shown first, or 0 for none.
        qint32 TextNumber = 0;
        // Shown after that text.
        QString Text;
        bool Bold = false;
        bool Expanded = false;
        QList<Node> Children;
    };

    static AboutTree Build(const CInstalledModules& modules, const AppVersion& app);

    QList<Node> TopLevel;
};
