/*
 * Rebuilds the main window's module list by reloading the installed-module registry and then
 * creating each add-in through the factory to read its icon. Add-ins that cannot be created become
 * messages instead of entries.
 */
#include "ModuleList.h"

#include "CInstalledModules.h"
#include "ClassFactory.h"

ModuleList ModuleList::Fill(CInstalledModules& modules, ClassFactory& factory, qint32 language) {
    ModuleList list;
    // Cleared first, so that a refill never keeps modules from an earlier load.
    modules.Clear();
    if (!modules.Load(factory, language)) {
        // "Unable to load configuration for the installed modules", "Configuration error"
        list.Messages.append({408, 407, {}});
        return list;
    }
    for (const CInstalledModule& module : modules) {
        if (module.ModuleType() != CInstalledModule::AddIn) continue;
        std::unique_ptr<AddIn> addIn;
        QByteArray icon;
        // An exception from creation, setLanguage or Icon counts the same as a null add-in.
        try {
            addIn = factory.CreateAddIn(module.ClassName());
            if (addIn) {
                addIn->setLanguage(language);
                icon = addIn->Icon();
            }
        } catch (...) {
            addIn.reset();
        }
        if (!addIn) {
            // "Unable to load module [1] (class [2]). ...", "Incorrect module"
            list.Messages.append({406, 405, {module.ModuleName(), module.ClassName()}});
            continue;
        }
        // The add-in only serves to read the icon and is destroyed at the end of each pass. The
        // image key is "#" plus the ID, so ID 12 gives "#12".
        list.Entries.append({module.ID(), module.ModuleName(), QStringLiteral("#%1").arg(module.ID()), icon});
    }
    return list;
}
