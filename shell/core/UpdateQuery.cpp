#include "UpdateQuery.h"

#include "CInstalledModules.h"

QString UpdateQuery::Text(const CInstalledModules& modules, const AppVersion& app, qint32 language) {
    QString query;
    // Every registered module takes part, one that could not be created with its empty code and version.
    for (const CInstalledModule& module : modules) {
        query += module.ModuleCode() + QLatin1Char('=') + module.Version() + QLatin1Char('&');
    }
    query += QStringLiteral("APP=") + app.dotted() + QLatin1Char('&');
    query += QStringLiteral("LNG=") + QString::number(language);
    return query;
}

QString UpdateQuery::Address(const QString& websiteUpdate, const QString& query) {
    return websiteUpdate + QLatin1Char('?') + query;
}
