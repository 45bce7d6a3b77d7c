#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "AddIn.h"
#include "PluginInfo.h"

class CDriver;
class QPluginLoader;

// Creates the modules the registry lists by their class names: the driver, which the shell links, and
// the add-ins, found as plugins in the given folders by the class name in their metadata.
class ClassFactory {
public:
    // Class names of the modules the product ships.
    static QString DriverClass() { return QStringLiteral("HRV2100.CDriver"); }
    static QString DataExportClass() { return QStringLiteral("LumoraDataExport.AddIn"); }
    static QString FirmwareUpdateClass() { return QStringLiteral("LumoraFirmwareUpdate.AddIn"); }
    static QString EvaluationClass() { return QStringLiteral("LumoraEvaluation.AddIn"); }

    // The installation's add-in folder (../lib/lumora/addins beside the program) and the build tree's
    // (addins/ beside the program), those that exist.
    static QStringList DefaultPluginFolders();

    explicit ClassFactory(QStringList pluginFolders = DefaultPluginFolders());
    ~ClassFactory();
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    // Every add-in plugin found, in folder order; the first plugin naming a class wins.
    QList<PluginInfo> Plugins() const { return mPlugins; }
    bool Knows(const QString& className) const;

    // None when the class is unknown or its library does not load; `error` then says why.
    std::unique_ptr<AddIn> CreateAddIn(const QString& className, QString* error = nullptr);
    std::unique_ptr<CDriver> CreateDriver(const QString& className, QString* error = nullptr);

private:
    void scan(const QString& folder);

    QList<PluginInfo> mPlugins;
    // Loaded libraries stay loaded: add-in objects may outlive a single creation call.
    QHash<QString, std::shared_ptr<QPluginLoader>> mLoaders;
};
