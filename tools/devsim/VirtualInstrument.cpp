#include "VirtualInstrument.h"

#include <utility>

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
const QByteArray lineEnd = "\r\n";

const QByteArray statusOk = "*0 ok";
const QByteArray statusSyntaxError = "*1 syntax error";
const QByteArray statusProtocolViolation = "*7 protocol violation";
const QByteArray monitorPrompt = "** Monitor";

const QByteArray factoryCode = "4827";

QByteArray quoted(const QByteArray& mnemonic, const QByteArray& value) {
    return mnemonic + " \"" + value + '"';
}

}  // namespace

VirtualInstrument::VirtualInstrument() : VirtualInstrument(Settings{}) {}

VirtualInstrument::VirtualInstrument(Settings settings) : settings_(std::move(settings)) {}

bool VirtualInstrument::applyModelPreset(QStringView model, Settings& settings) {
    struct Preset {
        const char* model;
        const char* shortVersion;
        const char* longVersion;
    };
    static constexpr Preset presets[] = {
        {"2100", "HRV-F1 1.12", "Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02"},
        {"2600", "HRV-2600 2.03", "Kavell HRV-2600 Version HRV-2600 2.03 01.02.08"},
        {"2630", "HPV-2630 2.19", "Kavell HPV-2630 Version HPV-2630 2.19 15.06.09"},
    };
    for (const Preset& preset : presets) {
        if (model == QLatin1String(preset.model)) {
            settings.shortVersion = preset.shortVersion;
            settings.longVersion = preset.longVersion;
            return true;
        }
    }
    return false;
}

QByteArray VirtualInstrument::feed(const QByteArray& in) {
    QByteArray out;
    for (char c : in) {
        if (settings_.mode == Mode::BootMonitor)
            receiveMonitorByte(c, out);
        else
            receiveApplicationByte(c, out);
    }
    return out;
}

void VirtualInstrument::setCommandObserver(CommandObserver observer) { observer_ = std::move(observer); }

bool VirtualInstrument::isCommandEnd(char c) {
    const bool pairedLf = c == lf && lastWasCr_;
    lastWasCr_ = c == cr;
    return (c == cr || c == lf) && !pairedLf;
}

void VirtualInstrument::receiveApplicationByte(char c, QByteArray& out) {
    if (isCommandEnd(c)) {
        completeCommand(out);
        return;
    }
    if (c == cr || c == lf) return;  // second half of a CR LF pair
    if (buffer_.size() < maxCommandLength)
        buffer_.append(c);
    else
        overrun_ = true;
}

void VirtualInstrument::receiveMonitorByte(char c, QByteArray& out) {
    // The monitor keeps no command buffer: it reacts to single bytes and drops everything it does not know.
    const bool commandEnd = isCommandEnd(c);
    if (c == 'M') {
        notifyCommand("M");
        send({monitorPrompt}, out);
    } else if (commandEnd) {
        notifyCommand({});
        send({monitorPrompt}, out);
    }
}

void VirtualInstrument::completeCommand(QByteArray& out) {
    const QByteArray command = std::exchange(buffer_, {});
    const bool overrun = std::exchange(overrun_, false);
    notifyCommand(command);

    if (commandsGarbled_ < settings_.garbleCount) {
        ++commandsGarbled_;
        send({statusProtocolViolation}, out);
    } else if (overrun) {
        send({statusProtocolViolation}, out);
    } else {
        send(execute(command), out);
    }
}

QByteArrayList VirtualInstrument::execute(const QByteArray& command) {
    // "<mnemonic>" or "<mnemonic> <argument>"; the argument is everything after the first blank.
    const qsizetype blank = command.indexOf(' ');
    const QByteArray mnemonic = blank < 0 ? command : command.left(blank);
    std::optional<QByteArray> argument;
    if (blank >= 0) argument = command.mid(blank + 1);

    const auto& table = commandTable();
    const auto it = table.constFind(mnemonic);
    if (it == table.cend()) return {statusSyntaxError};
    return (this->*it.value())(argument);
}

void VirtualInstrument::send(const QByteArrayList& lines, QByteArray& out) {
    for (const QByteArray& line : lines) {
        if (settings_.silent) return;
        if (settings_.stopAfterLines && linesSent_ >= *settings_.stopAfterLines) return;
        out += line + lineEnd;
        ++linesSent_;
    }
}

void VirtualInstrument::notifyCommand(const QByteArray& command) const {
    if (observer_) observer_(command);
}

const QHash<QByteArray, VirtualInstrument::Handler>& VirtualInstrument::commandTable() {
    static const QHash<QByteArray, Handler> table{
        {"GS", &VirtualInstrument::getSerial},       {"GC", &VirtualInstrument::getCompany},
        {"GH", &VirtualInstrument::getManufacturer}, {"GV", &VirtualInstrument::getVersion},
        {"XX", &VirtualInstrument::unlockFactory},   {"SC", &VirtualInstrument::setCompany},
        {"SH", &VirtualInstrument::setManufacturer},
    };
    return table;
}

QByteArrayList VirtualInstrument::getSerial(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    return {quoted("GS", settings_.serial)};
}

QByteArrayList VirtualInstrument::getCompany(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    return {quoted("GC", settings_.company)};
}

QByteArrayList VirtualInstrument::getManufacturer(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    return {quoted("GH", settings_.manufacturer)};
}

QByteArrayList VirtualInstrument::getVersion(const std::optional<QByteArray>& argument) {
    if (!argument) return {settings_.longVersion};
    if (*argument == "1") return {settings_.shortVersion};
    return {statusSyntaxError};
}

QByteArrayList VirtualInstrument::unlockFactory(const std::optional<QByteArray>& argument) {
    if (argument != factoryCode) return {statusSyntaxError};
    factoryUnlocked_ = true;
    return {statusOk};
}

QByteArrayList VirtualInstrument::setCompany(const std::optional<QByteArray>& argument) {
    if (!factoryUnlocked_ || !argument) return {statusSyntaxError};
    settings_.company = *argument;
    return {statusOk};
}

QByteArrayList VirtualInstrument::setManufacturer(const std::optional<QByteArray>& argument) {
    if (!factoryUnlocked_ || !argument) return {statusSyntaxError};
    settings_.manufacturer = *argument;
    return {statusOk};
}
