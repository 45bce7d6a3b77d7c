/*
 * Holds the logic of the device configuration dialog apart from its widgets. It turns CDevice
 * records into Controls, the dialog's values as texts and list indexes, and back again. Choices
 * gives the entries of each list field, and Show and Apply translate between a record and Controls
 * through those lists. mCurrent names the record being edited: Select, Add and Delete move it, and
 * UpdateCurrentDevice writes the controls back into it. Save checks every name before CDevices
 * stores the list.
 */
#include "DeviceConfigForm.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "FStr.h"
#include "ShellTexts.h"

namespace {

// "COM3" or "COM3:", capitals ignored: a numbered port.
std::optional<qint32> comNumber(const QString& text) {
    // At most three digits: "com12" gives 12, while "COM1234" does not match and is taken as a
    // path.
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,3}):?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

// Always with a colon, so the choices read "COM1:" to "COM4:".
QString comText(qint32 number) { return QStringLiteral("COM%1:").arg(number); }

}  // namespace

DeviceConfigForm::DeviceConfigForm(CDevices& devices, qint32 language, QList<SystemPort> systemPorts)
    : mDevices(devices), mLanguage(language), mSystemPorts(std::move(systemPorts)) {}

QList<DeviceConfigForm::Choice> DeviceConfigForm::Choices(Field field) const {
    // Captions from the shell texts in the form's language; the value is the number a record
    // stores.
    auto texts = [this](std::initializer_list<std::pair<qint32, qint32>> numbered) {
        QList<Choice> choices;
        for (const auto& [text, value] : numbered)
            choices.append({FStr(shellTexts(), mLanguage, text), value});
        return choices;
    };
    // Text and value are the same string; Apply reads the number from the text.
    auto plain = [](std::initializer_list<const char*> values) {
        QList<Choice> choices;
        for (const char* value : values) choices.append({QLatin1String(value), QLatin1String(value)});
        return choices;
    };
    switch (field) {
        case PortField: {
            QList<Choice> choices;
            // COM1 to COM4 are always offered, with int values; system ports follow with their
            // path as a string value. PortText and PortFromText tell the two kinds apart by the
            // value's type.
            for (qint32 number = 1; number <= 4; ++number) choices.append({comText(number), number});
            for (const SystemPort& port : mSystemPorts) {
                const QString text = port.Description.isEmpty()
                                         ? port.Path
                                         : QStringLiteral("%1 (%2)").arg(port.Path, port.Description);
                choices.append({text, port.Path});
            }
            return choices;
        }
        case BaudField:
            return plain({"110", "300", "600", "1200", "2400", "9600", "14400", "19200", "28800", "38400",
                          "56000", "128000", "256000"});
        case ParityField:
            return texts({{751, 0}, {752, 1}, {753, 2}, {754, 3}, {755, 4}});
        case DataBitsField:
            return plain({"4", "5", "6", "7", "8"});
        case StopBitsField:
            return plain({"1", "1.5", "2"});
        case ProtocolField:
            return texts({{761, 0}, {762, 1}, {763, 2}, {764, 3}, {765, 4}});
        case TerminationField:
            return texts({{771, 13}, {772, 10}});
    }
    return {};
}

DeviceConfigForm::Controls DeviceConfigForm::Initial() const {
    Controls controls;
    // The first port choice, "COM1:"; every list starts at its first entry.
    controls.Port = Choices(PortField).constFirst().Text;
    controls.Baud = controls.Parity = controls.DataBits = controls.StopBits = controls.Protocol =
        controls.Termination = 0;
    controls.Timeout = QStringLiteral("5000");
    return controls;
}

// Unsaved edits are lost and nothing stays selected.
void DeviceConfigForm::Load() {
    mDevices.Load();
    mCurrent.reset();
}

QList<DeviceConfigForm::Entry> DeviceConfigForm::Entries() const {
    QList<Entry> entries;
    for (const CDevice& device : mDevices) entries.append({device.ID, device.DisplayName});
    return entries;
}

DeviceConfigForm::Controls DeviceConfigForm::Select(qint32 id, const Controls& shown) {
    const CDevice* device = mDevices.Devices(id);
    // An unknown ID leaves the controls and the selection as they were.
    if (!device) return shown;
    mCurrent = id;
    return Show(*device, shown);
}

void DeviceConfigForm::UpdateCurrentDevice(const Controls& controls) {
    if (!mCurrent) return;
    CDevice* device = mDevices.Devices(*mCurrent);
    // Does nothing when the current record has been deleted meanwhile.
    if (device) *device = Apply(controls, *device);
}

DeviceConfigForm::Entry DeviceConfigForm::Add(const QTime& now, Controls* controls) {
    // Only the IDs of the records already there, gathered before the new one is added.
    QList<qint32> taken;
    for (const CDevice& device : mDevices) taken.append(device.ID);
    CDevice& device = mDevices.Add();
    device = CDevice::WithDefaults();
    device.ID = NewID(now, taken);
    device.DisplayName = uniqueName(FStr(shellTexts(), mLanguage, 741));
    mCurrent = device.ID;
    // Showing and applying makes the record hold exactly what the dialog shows: a default missing
    // from a list falls back to that list's first entry, taken from Initial.
    const Controls shown = Show(device, Initial());
    device = Apply(shown, device);
    if (controls) *controls = shown;
    return {device.ID, device.DisplayName};
}

std::optional<qint32> DeviceConfigForm::Delete() {
    // Without a current record nothing is removed, but the first record is still offered as the
    // next selection.
    if (mCurrent) mDevices.Remove(*mCurrent);
    mCurrent.reset();
    if (mDevices.Count() == 0) return std::nullopt;
    return mDevices.begin()->ID;
}

std::optional<DeviceConfigForm::Refusal> DeviceConfigForm::Save() {
    // The first record in list order with a bad name is reported, with its name and ID.
    for (const CDevice& device : mDevices) {
        switch (mDevices.CheckName(device.DisplayName, &device)) {
            case CDevices::NAME_OK:
                continue;
            case CDevices::NAME_EMPTY:
                return Refusal{742, device.DisplayName, device.ID};
            case CDevices::NAME_SEPARATOR:
                return Refusal{743, device.DisplayName, device.ID};
            case CDevices::NAME_TOO_LONG:
                return Refusal{744, device.DisplayName, device.ID};
            case CDevices::NAME_IN_USE:
                return Refusal{745, device.DisplayName, device.ID};
        }
    }
    if (mDevices.Save()) return std::nullopt;
    // A failed registry write reports the store's error text and the current ID, or 0 when there
    // is none.
    return Refusal{746, mDevices.ErrorText(), mCurrent.value_or(0)};
}

CDevice DeviceConfigForm::Apply(const Controls& controls, CDevice device) const {
    // An index outside the list, such as -1, leaves that field of the record unchanged.
    auto selected = [this](Field field, qint32 index) -> std::optional<Choice> {
        const QList<Choice> choices = Choices(field);
        if (index < 0 || index >= choices.size()) return std::nullopt;
        return choices.at(index);
    };
    device.DisplayName = controls.Name;
    // A port text that does not parse, such as an empty one or "COM0", leaves both port fields
    // unchanged. A path keeps the old port number and sets only PortName.
    if (const auto port = PortFromText(controls.Port)) {
        if (port->PortName.isEmpty()) device.Port = port->Port;
        device.PortName = port->PortName;
    }
    if (const auto baud = selected(BaudField, controls.Baud)) device.Baud = baud->Text.toInt();
    if (const auto parity = selected(ParityField, controls.Parity))
        device.Parity = quint8(parity->Value.toInt());
    if (const auto bits = selected(DataBitsField, controls.DataBits))
        device.DataBits = quint8(bits->Text.toInt());
    if (const auto stop = selected(StopBitsField, controls.StopBits)) device.StopBits = stop->Text.toFloat();
    if (const auto protocol = selected(ProtocolField, controls.Protocol))
        device.Protocol = quint8(protocol->Value.toInt());
    if (const auto end = selected(TerminationField, controls.Termination))
        device.Termination = qint16(end->Value.toInt());
    device.ReadTimeout = LeadingNumber(controls.Timeout);
    return device;
}

DeviceConfigForm::Controls DeviceConfigForm::Show(const CDevice& device, const Controls& shown) const {
    Controls controls;
    controls.Name = device.DisplayName;
    controls.Port = PortText(device);
    // A value missing from the list keeps the index the dialog already showed.
    controls.Baud = indexOfText(Choices(BaudField), QString::number(device.Baud), shown.Baud);
    controls.Parity = indexOfValue(Choices(ParityField), device.Parity, shown.Parity);
    controls.DataBits = indexOfText(Choices(DataBitsField), QString::number(device.DataBits), shown.DataBits);
    // QString::number gives "1.5" for 1.5 and "2" for 2.0, matching the list's texts.
    controls.StopBits = indexOfText(Choices(StopBitsField), QString::number(device.StopBits), shown.StopBits);
    controls.Protocol = indexOfValue(Choices(ProtocolField), device.Protocol, shown.Protocol);
    controls.Termination = indexOfValue(Choices(TerminationField), device.Termination, shown.Termination);
    controls.Timeout = QString::number(device.ReadTimeout);
    return controls;
}

qint32 DeviceConfigForm::LeadingNumber(const QString& text) {
    // Example: "250ms" gives 250, "  12.5" gives 12, ".7" gives 1, and "-3" or "abc" give 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch()) return 0;
    const double value = match.captured(1).toDouble();
    // A time-out is no less than nothing, and a huge one is the longest there is.
    if (value <= 0) return 0;
    if (value >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
    // Halves go to the even neighbour, as everywhere the dialog rounds.
    return qint32(std::lrint(value));
}

qint32 DeviceConfigForm::NewID(const QTime& now, const QList<qint32>& taken) {
    // Example: at 10:00:00.005, 36000005 ms divided by 10 is 3600000.5, which rounds to the even
    // -3600000. Times after midnight give negative IDs, which cannot meet the 1, 2, ... that Load
    // gives.
    qint32 id = qint32(std::lrint(-double(now.msecsSinceStartOfDay()) / 10.0));
    // Two records with one ID would mix up selecting, deleting and saving: at midnight the time gives 0,
    // the ID of the first stored configuration, and two Adds within a hundredth of a second agree.
    while (taken.contains(id)) --id;
    return id;
}

QString DeviceConfigForm::PortText(const CDevice& device) const {
    const QList<Choice> choices = Choices(PortField);
    for (const Choice& choice : choices) {
        const bool path = choice.Value.typeId() == QMetaType::QString;
        if (path ? (!device.PortName.isEmpty() && choice.Value.toString() == device.PortName)
                 : (device.PortName.isEmpty() && choice.Value.toInt() == device.Port))
            return choice.Text;
    }
    // Not among the choices: a numbered port shows as "COM7:", a path as it stands.
    return device.PortName.isEmpty() ? comText(device.Port) : device.PortName;
}

std::optional<DeviceConfigForm::PortSetting> DeviceConfigForm::PortFromText(const QString& text) const {
    // Example: "COM7:" is no choice, so comNumber makes it port 7. A system port's caption "path
    // (description)" is replaced by its path, which is itself read as a numbered port if it looks
    // like "COM5".
    QString port = text.trimmed();
    if (port.isEmpty()) return std::nullopt;
    for (const Choice& choice : Choices(PortField)) {
        if (choice.Text != port) continue;
        if (choice.Value.typeId() != QMetaType::QString) return PortSetting{quint8(choice.Value.toInt()), {}};
        port = choice.Value.toString();
        break;
    }
    if (const auto number = comNumber(port)) {
        // A number that does not fit the port byte, or is 0, refuses the text.
        if (*number < 1 || *number > 255) return std::nullopt;
        return PortSetting{quint8(*number), {}};
    }
    // Anything else is a port name, with the port number left at 0.
    return PortSetting{0, port};
}

qint32 DeviceConfigForm::indexOfText(const QList<Choice>& choices, const QString& text, qint32 otherwise) {
    for (qint32 i = 0; i < choices.size(); ++i)
        if (choices.at(i).Text == text) return i;
    return otherwise;
}

qint32 DeviceConfigForm::indexOfValue(const QList<Choice>& choices, qint32 value, qint32 otherwise) {
    for (qint32 i = 0; i < choices.size(); ++i)
        if (choices.at(i).Value.toInt() == value) return i;
    return otherwise;
}

QString DeviceConfigForm::uniqueName(const QString& base) const {
    QString name = base;
    // Example: if the base name is taken, "base (2)" is tried, then "base (3)". Only a clash
    // loops; any other name failure returns the name as it is.
    for (qint32 n = 2; mDevices.CheckName(name) == CDevices::NAME_IN_USE; ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}
