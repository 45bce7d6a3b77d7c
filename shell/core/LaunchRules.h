#pragma once

#include <functional>
#include <optional>

#include "ModuleTraits.h"
#include "ShellMessage.h"

class CConnectionController;

// Whether a module may run, and what the operator is told or asked instead.
class LaunchRules {
public:
    // The shell's side of a launch.
    struct Situation {
        // The list of interface configurations has entries and one is selected.
        bool configured = false;
        // The shell regards the connection as open.
        bool connected = false;
        // The driver's Simulation and FirmwareAvailable.
        bool simulation = false;
        bool firmwareAvailable = false;
    };

    enum class Action {
        Run,
        // Show the message and launch nothing.
        Refuse,
        // Ask the message's question; on Yes open the connection and decide again with `offered`.
        OfferConnection,
        // Launch nothing, say nothing.
        Stop,
    };

    struct Decision {
        Action action = Action::Stop;
        std::optional<ShellMessage> message;
        bool operator==(const Decision&) const = default;
    };

    // `offered` is true once the operator has been offered the connection: still not connected then
    // means the offer was declined or the open failed, which has said all there is to say.
    static Decision Decide(const Situation& situation, const ModuleTraits& module, bool offered = false);

    static Situation SituationOf(const CConnectionController& controller);

    // The whole launch over the controller: asks through `ask` (true for Yes), runs through `run`,
    // which returns the module's ReconnectRequired as it stands afterwards, and shows refusals
    // through `show`. True when the module ran.
    static bool RunModule(CConnectionController& controller, const ModuleTraits& module,
                          const std::function<bool(const ShellMessage&)>& ask,
                          const std::function<void(const ShellMessage&)>& show,
                          const std::function<bool()>& run);

    // The one add-in that runs on an instrument without usable firmware: it is the one that loads it.
    static constexpr const char* kFirmwareUpdateCode = "FBLU";
};
