#pragma once

#include <QString>

#include "AppVersion.h"

class CInstalledModules;

// The address of the update web page, carrying the installed versions, opened by "Internet Update".
class UpdateQuery {
public:
    // Each module's code=version&, then APP=major.minor.revision&, then LNG=language base.
    static QString Text(const CInstalledModules& modules, const AppVersion& app, qint32 language);
    static QString Address(const QString& websiteUpdate, const QString& query);
};
