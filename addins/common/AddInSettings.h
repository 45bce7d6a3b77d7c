#pragma once

#include <QString>

#include "CRegistry.h"

// The pieces every add-in's settings class uses alike; each keeps its own values and rules.
class AddInSettings {
public:
    // The add-in's key below `root`, created on first write and never deleted.
    static CRegistry store(REG_ROOT_KEY root, const QString& basePath);
    // Where an add-in's files go first: the folder `name` beside the library where that folder may be
    // written (a portable copy), else Lumora/`name` in the user's documents, since an installed library's
    // folder is read-only. cleanPath folds doubled separators, so a library in the root gives "/name".
    static QString defaultFolder(const QString& libraryFolder, bool libraryFolderWritable,
                                 const QString& documentsFolder, const QString& name);
    // Whether `folder` exists and may be written.
    static bool isWritableFolder(const QString& folder);
    // Whether the path ends with a separator of either kind.
    static bool endsWithSeparator(const QString& path);
};
