#include <QObject>

#include "AddIn.h"
#include "AddInPlugin.h"

// The plugin's root object: the shell finds it by the class name in its metadata and asks it for add-ins.
class EvaluationPlugin : public QObject, public AddInPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LumoraAddInPlugin_iid FILE "EvaluationPlugin.json")
    Q_INTERFACES(AddInPlugin)
public:
    std::unique_ptr<::AddIn> CreateAddIn() override { return std::make_unique<LumoraEvaluation::AddIn>(); }
};

#include "EvaluationPlugin.moc"
