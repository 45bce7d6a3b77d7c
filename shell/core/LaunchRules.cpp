/*
 * Decides whether a module may start, based on the connection's situation and the module's traits.
 * RunModule gathers the situation from the controller and asks Decide. If the decision offers a
 * connection, it asks the user once, opens a real connection on yes, and decides again with
 * `offered` set. It then runs the module, shows the refusal, or stops silently.
 */
#include "LaunchRules.h"

#include "CConnectionController.h"
#include "CDriver.h"

namespace {

// The title shared by the no-configuration message and the connection offer.
constexpr int kNoConnectionTitle = 401;

// Text and title are given by number; the trailing field stays empty.
ShellMessage message(int text, int title, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok) {
    return ShellMessage{text, title, icon, buttons, {}};
}

}  // namespace

LaunchRules::Decision LaunchRules::Decide(const Situation& situation, const ModuleTraits& module,
                                          bool offered) {
    // The connection checks come in this order: configured, connected, then simulation support.
    // Modules that need no connection skip all three.
    if (module.ConnectionRequired) {
        if (!situation.configured)
            return {Action::Refuse, message(402, kNoConnectionTitle, MessageIcon::Warning)};
        if (!situation.connected) {
            // After one offer the connection is still closed, so the result is a silent stop
            // rather than a second question.
            if (offered) return {Action::Stop, std::nullopt};
            return {Action::OfferConnection,
                    message(413, kNoConnectionTitle, MessageIcon::Information, MessageButtons::YesNo)};
        }
        if (situation.simulation && !module.SimulationModeSupported)
            return {Action::Refuse, message(415, 225, MessageIcon::Warning)};
    }
    // The firmware-update module runs even when no valid firmware was found; every other module
    // needs firmware.
    if (module.ModuleCode == QLatin1String(kFirmwareUpdateCode) || situation.firmwareAvailable)
        return {Action::Run, std::nullopt};
    return {Action::Refuse, message(414, 409, MessageIcon::Critical)};
}

LaunchRules::Situation LaunchRules::SituationOf(const CConnectionController& controller) {
    return {controller.HasSelectedDeviceConfig(), controller.Connected(), controller.Driver().Simulation(),
            controller.Driver().FirmwareAvailable()};
}

bool LaunchRules::RunModule(CConnectionController& controller, const ModuleTraits& module,
                            const std::function<bool(const ShellMessage&)>& ask,
                            const std::function<void(const ShellMessage&)>& show,
                            const std::function<bool()>& run) {
    Decision decision = Decide(SituationOf(controller), module);
    if (decision.action == Action::OfferConnection) {
        // The outcome of opening is not checked here; the second Decide reads the new situation.
        if (ask(*decision.message)) controller.SetConnection(true, false);
        decision = Decide(SituationOf(controller), module, true);
    }
    switch (decision.action) {
        case Action::Run:
            // A true result from run() closes the connection afterwards.
            if (run()) controller.SetConnection(false, false);
            return true;
        case Action::Refuse:
            show(*decision.message);
            return false;
        // Stop returns false without a message.
        default:
            return false;
    }
}
