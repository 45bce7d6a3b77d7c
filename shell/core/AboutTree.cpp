/*
 * Builds the about box's tree: the application node holds the product title with its dotted
 * version, and the driver and add-in nodes hold each installed module of that type by name and
 * version.
 */
#include "AboutTree.h"

#include "CInstalledModules.h"

AboutTree AboutTree::Build(const CInstalledModules& modules, const AppVersion& app) {
    // 113 "Application", 114 "Drivers", 115 "Add-Ins"
    AboutTree tree;
    Node application{113, {}, true, true, {}};
    Node drivers{114, {}, true, true, {}};
    Node addIns{115, {}, true, true, {}};
    // 101 is the product's title.
    application.Children.append({101, QStringLiteral(" v") + app.dotted(), false, false, {}});
    for (const CInstalledModule& module : modules) {
        Node entry{0, module.ModuleName() + QStringLiteral(" v") + module.Version(), false, false, {}};
        // Modules of any other type appear nowhere; within each group the modules keep their
        // order.
        if (module.ModuleType() == CInstalledModule::Driver) drivers.Children.append(entry);
        if (module.ModuleType() == CInstalledModule::AddIn) addIns.Children.append(entry);
    }
    tree.TopLevel = {application, drivers, addIns};
    return tree;
}
