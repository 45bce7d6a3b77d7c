/*
 * Carries out the config command on the stored interface configurations: list, show, set, rename
 * and delete. Each run loads the whole store into a CDevices and reports its load warnings. It
 * then changes the list in memory and saves it back in one go; a failed load or save prints the
 * store's error text and ends with EXIT_FAILED. settingsOf fixes the keys and their order for both
 * show and the list header, and turns line codes back into the words the options accept.
 */
#include <QStringList>

#include "CDevices.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"

namespace {

// Indexed by the stored parity code, 0 to 4, in the same order in which the parity option maps its
// words to codes.
const QStringList kParityNames{QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd"),
                               QStringLiteral("mark"), QStringLiteral("space")};
// Indexed by the stored handshake code. Unlike the option's list, it also names 4, which the
// handshake option itself never sets.
const QStringList kHandshakeNames{QStringLiteral("none"), QStringLiteral("xonxoff"),
                                  QStringLiteral("hardware"), QStringLiteral("both"),
                                  QStringLiteral("default")};

QString named(const QStringList& names, int value) {
    // A code outside the list prints as its number: parity 7 gives "7".
    return value >= 0 && value < names.size() ? names[value] : QString::number(value);
}

QString stopBitsText(float stopBits) { return QString::number(static_cast<double>(stopBits)); }

// 13 and 10 are the carriage-return and line-feed codes that the termination option stores; any
// other value prints in decimal.
QString terminationText(qint16 termination) {
    return termination == 13   ? QStringLiteral("cr")
           : termination == 10 ? QStringLiteral("lf")
                               : QString::number(termination);
}

// A configuration's settings as `config show` prints them, the key first.
QList<QPair<QString, QString>> settingsOf(const CDevice& device) {
    // The order here is the order of show's lines and of list's columns.
    return {
        {QStringLiteral("name"), device.DisplayName},
        {QStringLiteral("port"), QString::number(device.Port)},
        {QStringLiteral("port-name"), device.PortName},
        {QStringLiteral("baud"), QString::number(device.Baud)},
        {QStringLiteral("parity"), named(kParityNames, device.Parity)},
        {QStringLiteral("data-bits"), QString::number(device.DataBits)},
        {QStringLiteral("stop-bits"), stopBitsText(device.StopBits)},
        {QStringLiteral("handshake"), named(kHandshakeNames, device.Protocol)},
        {QStringLiteral("termination"), terminationText(device.Termination)},
        {QStringLiteral("read-timeout"), QString::number(device.ReadTimeout)},
    };
}

void show(CliContext& c, const CDevice& device) {
    for (const auto& [key, value] : settingsOf(device)) c.out << key << ": " << value << '\n';
}

// One line a configuration, its port as the driver gets it, and the line settings; tab-separated under
// a header of the keys `show` prints.
void list(CliContext& c, const CDevices& devices) {
    // An empty store prints nothing, not even the header.
    if (devices.Count() == 0) return;
    QStringList header;
    // Only the keys of the defaults are used, so the header holds the same keys, in the same
    // order, as every row.
    for (const auto& [key, value] : settingsOf(CDevice::WithDefaults()))
        if (key != QLatin1String("port-name")) header << key;
    c.out << header.join(QLatin1Char('\t')) << '\n';
    for (const CDevice& device : devices) {
        QStringList row;
        for (const auto& [key, value] : settingsOf(device)) {
            if (key == QLatin1String("port-name")) continue;
            // The port column shows ComPort(), the port as the driver gets it, in place of the
            // stored number. port-name is dropped from the header and the rows alike, so the
            // columns stay aligned.
            row << (key == QLatin1String("port") ? device.ComPort().toString() : value);
        }
        c.out << row.join(QLatin1Char('\t')) << '\n';
    }
}

// NAME_OK yields an empty text; callers ask for a fault only after a failed check.
QString nameFault(const CliContext& c, CDevices::NameCheck check, const QString& name) {
    switch (check) {
        case CDevices::NAME_EMPTY:
            return cliText(c, CliText::NameEmpty, name);
        case CDevices::NAME_SEPARATOR:
            return cliText(c, CliText::NameSeparator, name);
        case CDevices::NAME_TOO_LONG:
            return cliText(c, CliText::NameTooLong, name);
        case CDevices::NAME_IN_USE:
            return cliText(c, CliText::NameInUse, name);
        case CDevices::NAME_OK:
            break;
    }
    return {};
}

bool save(CliContext& c, CDevices& devices) {
    if (devices.Save()) return true;
    c.err << devices.ErrorText() << '\n';
    return false;
}

// Creates or changes a configuration from the connection options given; a new one starts from the
// settings a new configuration gets in the shell.
int set(CliContext& c, CDevices& devices, const QString& name, const ConnectionOptions& given) {
    CDevice* device = devices.FindByName(name);
    if (!device) {
        // The name is checked before Add, so a refused name leaves the list unchanged and nothing
        // is saved.
        if (const auto check = devices.CheckName(name); check != CDevices::NAME_OK) {
            c.err << nameFault(c, check, name) << '\n';
            return EXIT_USAGE;
        }
        device = &devices.Add();
        *device = CDevice::WithDefaults();
        device->ID = -1;
        device->DisplayName = name;
    }
    auto isSet = [&](const char* option) { return c.parser.isSet(QLatin1String(option)); };
    // Each field changes only when its option is on the command line, so set on an existing
    // configuration keeps everything that was not given.
    if (isSet("port")) {
        // A number is already checked to be one a configuration can keep.
        const QVariant port = given.port;
        // An Int port is a number from 1 to 255 coming from parse, and it clears the device path.
        // A path leaves the stored number as it was.
        if (port.typeId() == QMetaType::Int) {
            device->Port = static_cast<quint8>(port.toInt());
            device->PortName.clear();
        } else {
            device->PortName = port.toString();
        }
    }
    if (isSet("baud")) device->Baud = given.baud;
    if (isSet("parity")) device->Parity = static_cast<quint8>(given.parity);
    if (isSet("data-bits")) device->DataBits = static_cast<quint8>(given.dataBits);
    // Stop bits come from the raw text rather than from given.stopBits: parse maps both 1.5 and 2
    // to the code 2, while toFloat keeps 1.5.
    if (isSet("stop-bits")) device->StopBits = c.parser.value(QStringLiteral("stop-bits")).toFloat();
    // parse fills handshaking whenever --handshake is given; value_or(0) only covers the case
    // where it is empty.
    if (isSet("handshake")) device->Protocol = static_cast<quint8>(given.handshaking.value_or(0));
    if (isSet("termination")) device->Termination = static_cast<qint16>(given.termination);
    if (isSet("read-timeout")) device->ReadTimeout = given.readTimeout;
    if (!save(c, devices)) return EXIT_FAILED;
    // What the store now holds, read back: it keeps some values coarser than they were given (1.5 stop bits).
    CDevices stored;
    // A second CDevices reads back the saved store. If that load fails or the name is not found,
    // the confirmation uses the given name and no settings follow.
    const CDevice* saved = stored.Load() ? stored.FindByName(name) : nullptr;
    c.out << cliText(c, CliText::ConfigStored, saved ? saved->DisplayName : name) << '\n';
    if (saved) show(c, *saved);
    return EXIT_OK;
}

int rename(CliContext& c, CDevices& devices, const QString& from, const QString& to) {
    CDevice* device = devices.FindByName(from);
    if (!device) {
        c.err << cliText(c, CliText::ConfigUnknown, from) << '\n';
        return EXIT_FAILED;
    }
    // Another configuration's name is refused; the same name in other capitals is a rename.
    if (const auto check = devices.CheckName(to, device); check != CDevices::NAME_OK) {
        c.err << nameFault(c, check, to) << '\n';
        return EXIT_USAGE;
    }
    // The old name is kept for the message before it is overwritten.
    const QString old = device->DisplayName;
    device->DisplayName = to;
    if (!save(c, devices)) return EXIT_FAILED;
    c.out << cliText(c, CliText::ConfigRenamed, old, to) << '\n';
    return EXIT_OK;
}

}  // namespace

int configCommand(CliContext& c, const ConnectionOptions& given, const QStringList& args) {
    const QString action = args.value(0);
    CDevices devices;
    // A store that cannot be loaded ends every action here, list included.
    if (!devices.Load()) {
        c.err << devices.ErrorText() << '\n';
        return EXIT_FAILED;
    }
    // Load warnings go to the error stream but do not stop the action.
    for (const QString& warning : devices.Warnings()) c.err << cliText(c, CliText::Warning, warning) << '\n';
    if (action == QLatin1String("list")) {
        list(c, devices);
        return EXIT_OK;
    }
    const QString name = args.value(1);
    if (action == QLatin1String("set")) return set(c, devices, name, given);
    if (action == QLatin1String("rename")) return rename(c, devices, name, args.value(2));
    const CDevice* device = devices.FindByName(name);
    if (!device) {
        c.err << cliText(c, CliText::ConfigUnknown, name) << '\n';
        return EXIT_FAILED;
    }
    if (action == QLatin1String("show")) {
        show(c, *device);
        return EXIT_OK;
    }
    // Every action other than list, set, rename and show reaches this point and removes the named
    // configuration. Its name is copied first, because device points into the list that Remove
    // changes.
    const QString deleted = device->DisplayName;
    devices.Remove(device->ID);
    if (!save(c, devices)) return EXIT_FAILED;
    c.out << cliText(c, CliText::ConfigDeleted, deleted) << '\n';
    return EXIT_OK;
}
