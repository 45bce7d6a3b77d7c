/*
 * A plugin that loads normally and makes the add-in TUNR; given no French caption, that add-in
 * shows its English caption when set to French.
 */
#include <QObject>

#include "AddInPlugin.h"
#include "TestAddIn.h"

class UnregisteredAddIn : public QObject, public AddInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumoraAddInPlugin_iid FILE "UnregisteredAddIn.json")
    Q_INTERFACES(AddInPlugin)
public:
    std::unique_ptr<AddIn> CreateAddIn() override {
        return std::make_unique<TestAddIn>(QStringLiteral("Unregistered add-in"),
                                           QStringLiteral("Nicht registriert"), QStringLiteral("TUNR"));
    }
};

#include "UnregisteredAddIn.moc"
