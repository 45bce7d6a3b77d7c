#pragma once

#include <QString>
#include <QTest>

#include "CInstalledModules.h"
#include "CRegistry.h"

// The installed modules as an installer registers them, for the tests of the shell.
class ModuleRegistration {
public:
    // Registers one module (1 driver, 2 add-in) under `subKey`; the registry lists subkeys by name.
    static void add(const QString& subKey, qint32 type, const QString& className) {
        CRegistry registry;
        registry.setRootKey(HKEY_LOCAL_MACHINE);
        registry.setBasePath(CInstalledModules::ModulesKey());
        QVERIFY(registry.SaveLong(subKey, QStringLiteral("Type"), type));
        QVERIFY(registry.SaveString(subKey, QStringLiteral("ClassName"), className));
    }
};
