#include "CInstalledModules.h"

#include "CAppConfig.h"
#include "CDriver.h"
#include "CRegistry.h"
#include "ClassFactory.h"

CInstalledModule& CInstalledModules::Add() {
    mModules.append(CInstalledModule());
    return mModules.last();
}

const CInstalledModule* CInstalledModules::InstalledModuls(qint32 id) const {
    for (const CInstalledModule& module : mModules) {
        if (module.ID() == id) return &module;
    }
    return nullptr;
}

QString CInstalledModules::ModulesKey() { return CAppConfig::GetBasePath() + QStringLiteral("\\Modules"); }

bool CInstalledModules::Load(ClassFactory& factory, qint32 language) {
    CRegistry registry;
    registry.setAutoCreateKey(true);
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setBasePath(ModulesKey());
    // One reading of the store for the whole list; the defaults it fills in are stored at the end when
    // the machine's settings may be written.
    if (!registry.BeginTransaction(true)) return false;
    QStringList names;
    if (!registry.GetSubKeys({}, names) && !registry.LastError().isEmpty()) {
        registry.RollbackTransaction();
        return false;
    }
    qint32 id = 0;
    for (const QString& name : names) {
        CInstalledModule& module = Add();
        module.setID(id++);
        module.setModuleType(registry.LoadLong(name, QStringLiteral("Type"), 0));
        module.setClassName(registry.LoadString(name, QStringLiteral("ClassName"), {}));
        // A module that throws while asked is treated like one that cannot be created.
        try {
            if (module.ModuleType() == CInstalledModule::Driver) {
                if (auto driver = factory.CreateDriver(module.ClassName())) {
                    driver->setLanguage(language);
                    // A fresh driver has met no instrument and knows no device name: the about box
                    // would list a version without a name.
                    QString name = driver->GetDriverInfo(DRI_DEVICE_NAME);
                    if (name.isEmpty()) name = driver->GetDriverInfo(DRI_DRIVER_NAME);
                    module.setModuleName(name);
                    module.setVersion(driver->GetDriverInfo(DRI_VERSION));
                    module.setModuleCode(driver->GetDriverInfo(_DRI_MODULE_CODE));
                }
            } else if (module.ModuleType() == CInstalledModule::AddIn) {
                if (auto addIn = factory.CreateAddIn(module.ClassName())) {
                    addIn->setLanguage(language);
                    module.setModuleName(addIn->Caption());
                    module.setVersion(addIn->Version());
                    module.setModuleCode(addIn->ModuleCode());
                }
            }
        } catch (...) {
            module.setModuleName({});
            module.setVersion({});
            module.setModuleCode({});
        }
    }
    // Defaults that cannot be stored (a read-only machine store) change nothing of the list.
    registry.CommitTransaction();
    return true;
}
