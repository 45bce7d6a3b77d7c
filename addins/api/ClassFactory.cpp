/*
 * Finds add-in plugins by reading the metadata embedded in each library file, without loading it,
 * and then creates add-ins and the driver by class name. The constructor scans the folders once,
 * in the order given, to fill the plugin list. Knows and CreateAddIn search that list without
 * regard to case, so the first matching entry wins. A library is loaded only on the first
 * CreateAddIn that needs it, and its loader is kept by file path so later calls reuse the same
 * root object. The driver is never looked up among the plugins: CreateDriver builds it directly
 * for its single class name.
 */
#include "ClassFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

#include "AddInPlugin.h"
#include "CDriver.h"

QStringList ClassFactory::DefaultPluginFolders() {
    QStringList folders;
    // Without an application object the program's folder cannot be asked for, so the list stays
    // empty and the default factory scans nothing.
    if (!QCoreApplication::instance()) return folders;
    const QString program = QCoreApplication::applicationDirPath();
    // The installation folder comes first, so its plugins come before the build tree's and win
    // when both name the same class.
    for (const QString& folder :
         {program + QStringLiteral("/../lib/lumora/addins"), program + QStringLiteral("/addins")}) {
        // cleanPath folds the "..", so "/opt/p/bin/../lib/lumora/addins" becomes
        // "/opt/p/lib/lumora/addins"; folders that do not exist are left out.
        const QString clean = QDir::cleanPath(folder);
        if (QFileInfo(clean).isDir()) folders << clean;
    }
    return folders;
}

ClassFactory::ClassFactory(QStringList pluginFolders) {
    for (const QString& folder : pluginFolders) scan(folder);
}

ClassFactory::~ClassFactory() = default;

void ClassFactory::scan(const QString& folder) {
    // Within a folder the files come in name order, which decides which of two plugins naming the
    // same class wins.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!QLibrary::isLibrary(file.fileName())) continue;
        // The metadata comes from the file itself; nothing of the library runs yet.
        QPluginLoader loader(file.absoluteFilePath());
        const QJsonObject meta = loader.metaData();
        // Plugins for other interfaces, and libraries with no plugin metadata at all, carry no
        // matching IID and are skipped.
        if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(LumoraAddInPlugin_iid)) continue;
        // The plugin's own JSON sits under "MetaData"; a missing key gives an empty string, and an
        // empty ClassName never matches because lookups reject empty names.
        const QJsonObject data = meta.value(QStringLiteral("MetaData")).toObject();
        PluginInfo info;
        info.FileName = file.absoluteFilePath();
        info.ClassName = data.value(QStringLiteral("ClassName")).toString();
        info.ModuleCode = data.value(QStringLiteral("ModuleCode")).toString();
        info.Version = data.value(QStringLiteral("Version")).toString();
        mPlugins << info;
    }
}

bool ClassFactory::Knows(const QString& className) const {
    if (className.isEmpty()) return false;
    // The driver's class counts as known without any plugin.
    if (className.compare(DriverClass(), Qt::CaseInsensitive) == 0) return true;
    for (const PluginInfo& info : mPlugins) {
        if (info.ClassName.compare(className, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

std::unique_ptr<AddIn> ClassFactory::CreateAddIn(const QString& className, QString* error) {
    // Sets the error text only when the caller asked for one, and always yields an empty pointer.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return std::unique_ptr<AddIn>();
    };
    if (className.isEmpty()) return fail(QStringLiteral("no class name"));
    for (const PluginInfo& info : mPlugins) {
        // Class names are compared as the platform's class registry does, without regard to case.
        if (info.ClassName.compare(className, Qt::CaseInsensitive) != 0) continue;
        // operator[] inserts an empty entry on first use, so a loader is made once per file and is
        // kept even when loading fails.
        std::shared_ptr<QPluginLoader>& loader = mLoaders[info.FileName];
        if (!loader) loader = std::make_shared<QPluginLoader>(info.FileName);
        // The first call loads the library and builds its root object, and later calls return that
        // same object; on failure it returns null and errorString says why.
        QObject* root = loader->instance();
        if (!root) return fail(loader->errorString());
        // A library whose metadata names the interface but whose root object does not implement it
        // is rejected here.
        auto* plugin = qobject_cast<AddInPlugin*>(root);
        if (!plugin) return fail(QStringLiteral("%1 is no add-in plugin").arg(info.FileName));
        std::unique_ptr<AddIn> addIn;
        // Exceptions thrown by the plugin's factory are turned into an error, so they do not reach
        // the shell.
        try {
            addIn = plugin->CreateAddIn();
        } catch (...) {
            return fail(QStringLiteral("%1 failed to create its add-in").arg(info.FileName));
        }
        if (!addIn) return fail(QStringLiteral("%1 created no add-in").arg(info.FileName));
        // Only the first matching entry is ever tried; a later plugin with the same class name is
        // not used when this one fails.
        return addIn;
    }
    return fail(QStringLiteral("class %1 is not registered").arg(className));
}

std::unique_ptr<CDriver> ClassFactory::CreateDriver(const QString& className, QString* error) {
    // Compared without regard to case, like the add-in names; any other name is an error, even one
    // that a plugin claims.
    if (className.compare(DriverClass(), Qt::CaseInsensitive) == 0) return std::make_unique<CDriver>();
    if (error) *error = QStringLiteral("class %1 is not registered").arg(className);
    return {};
}
