/*
 * Run builds the evaluation window from the given environment, or the system's when none was
 * given, and shows it modally for the driver; the window lives only for that call.
 */
#include "AddIn.h"

#include "EvaluationWindowTexts.h"
#include "frmMain.h"

namespace LumoraEvaluation {

AddIn::AddIn(std::shared_ptr<const WindowEnvironment> environment)
    : AddInBase(evaluationWindowTexts(), EW_CAPTION, EW_DESCRIPTION,
                QStringLiteral(":/art/ADDIN_EVALUATION.png")),
      mEnvironment(std::move(environment)) {}

void AddIn::Run(CDriver* DriverObject) {
    const WindowEnvironment environment = mEnvironment ? *mEnvironment : systemEnvironment();
    frmMain window(environment);
    window.ShowDialog(DriverObject);
}

}  // namespace LumoraEvaluation
