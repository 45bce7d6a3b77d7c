#include <QObject>

#include "AddInPlugin.h"
#include "TestAddIn.h"

class FlashAddIn : public QObject, public AddInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumoraAddInPlugin_iid FILE "FlashAddIn.json")
    Q_INTERFACES(AddInPlugin)
public:
    std::unique_ptr<AddIn> CreateAddIn() override {
        return std::make_unique<TestAddIn>(QStringLiteral("Flash add-in"), QStringLiteral("Flash-Add-in"),
                                           QStringLiteral("FBLU"), QStringLiteral("Add-in flash"));
    }
};

#include "FlashAddIn.moc"
