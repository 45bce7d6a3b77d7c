/*
 * A plugin for the add-in loading tests whose library refers to a variable no library supplies, so
 * it cannot be loaded at all. Were it loaded, its add-in would carry the code TBRK.
 */
#include <QObject>

#include "AddInPlugin.h"
#include "TestAddIn.h"

// Defined nowhere: the dynamic loader refuses the library.
extern "C" int lumora_test_missing_variable;

class BrokenAddIn : public QObject, public AddInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumoraAddInPlugin_iid FILE "BrokenAddIn.json")
    Q_INTERFACES(AddInPlugin)
public:
    std::unique_ptr<AddIn> CreateAddIn() override {
        // left(0) drops the number's text, so the code stays TBRK; reading the variable only keeps
        // the unresolved reference in the library.
        return std::make_unique<TestAddIn>(
            QStringLiteral("Broken add-in"), QStringLiteral("Kaputtes Add-in"),
            QStringLiteral("TBRK") + QString::number(lumora_test_missing_variable).left(0));
    }
};

#include "BrokenAddIn.moc"
