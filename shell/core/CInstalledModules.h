#pragma once

#include <QList>
#include <QString>

#include "CInstalledModule.h"

class ClassFactory;

// The modules the installation registered under "Modules" of the local-machine root, in registry order.
class CInstalledModules {
public:
    qint32 Count() const { return static_cast<qint32>(mModules.size()); }
    // Appends an empty record.
    CInstalledModule& Add();
    void Clear() { mModules.clear(); }
    // The first record with that ID, or none.
    const CInstalledModule* InstalledModuls(qint32 id) const;
    QList<CInstalledModule>::const_iterator begin() const { return mModules.cbegin(); }
    QList<CInstalledModule>::const_iterator end() const { return mModules.cend(); }

    // Reads the list and asks each module for its name, version and code in the given language. A
    // module that cannot be created stays listed with empty texts. False when the settings could not
    // be read at all.
    bool Load(ClassFactory& factory, qint32 language);

    static QString ModulesKey();

private:
    QList<CInstalledModule> mModules;
};
