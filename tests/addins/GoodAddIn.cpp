/*
 * A plugin that loads without fault and makes the add-in TGOD with English, German and French
 * captions, the ordinary case among the test plugins.
 */
#include <QObject>

#include "AddInPlugin.h"
#include "TestAddIn.h"

class GoodAddIn : public QObject, public AddInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumoraAddInPlugin_iid FILE "GoodAddIn.json")
    Q_INTERFACES(AddInPlugin)
public:
    std::unique_ptr<AddIn> CreateAddIn() override {
        return std::make_unique<TestAddIn>(QStringLiteral("Good add-in"), QStringLiteral("Gutes Add-in"),
                                           QStringLiteral("TGOD"), QStringLiteral("Bon add-in"));
    }
};

#include "GoodAddIn.moc"
