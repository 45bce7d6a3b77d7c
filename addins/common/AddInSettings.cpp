/*
 * Static helpers the add-ins' settings classes combine: a registry store at the add-in's key, the
 * first folder for its files, and two path checks.
 */
#include "AddInSettings.h"

#include <QDir>
#include <QFileInfo>

CRegistry AddInSettings::store(REG_ROOT_KEY root, const QString& basePath) {
    CRegistry registry;
    registry.setAutoCreateKey(true);
    registry.setAutoDeleteKey(false);
    registry.setRootKey(root);
    registry.setBasePath(basePath);
    return registry;
}

QString AddInSettings::defaultFolder(const QString& libraryFolder, bool libraryFolderWritable,
                                     const QString& documentsFolder, const QString& name) {
    // An empty library folder falls back to the documents even when it is flagged as writable:
    // ("", true, "/home/u/Documents", "Exports") gives "/home/u/Documents/Lumora/Exports".
    if (libraryFolderWritable && !libraryFolder.isEmpty())
        return QDir::cleanPath(libraryFolder + QLatin1Char('/') + name);
    return QDir::cleanPath(documentsFolder + QStringLiteral("/Lumora/") + name);
}

bool AddInSettings::isWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A path that does not exist is not a directory, so it gives false.
    return info.isDir() && info.isWritable();
}

bool AddInSettings::endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}
