#include <QStringList>

#include "CDevices.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"

namespace {

const QStringList kParityNames{QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd"),
                               QStringLiteral("mark"), QStringLiteral("space")};
const QStringList kHandshakeNames{QStringLiteral("none"), QStringLiteral("xonxoff"),
                                  QStringLiteral("hardware"), QStringLiteral("both"),
                                  QStringLiteral("default")};

QString named(const QStringList& names, int value) {
    return value >= 0 && value < names.size() ? names[value] : QString::number(value);
}

QString stopBitsText(float stopBits) { return QString::number(static_cast<double>(stopBits)); }

void show(CliContext& c, const CDevice& device) {
    c.out << "name: " << device.DisplayName << '\n'
          << "port: " << device.Port << '\n'
          << "port-name: " << device.PortName << '\n'
          << "baud: " << device.Baud << '\n'
          << "parity: " << named(kParityNames, device.Parity) << '\n'
          << "data-bits: " << device.DataBits << '\n'
          << "stop-bits: " << stopBitsText(device.StopBits) << '\n'
          << "handshake: " << named(kHandshakeNames, device.Protocol) << '\n'
          << "termination: "
          << (device.Termination == 13   ? QStringLiteral("cr")
              : device.Termination == 10 ? QStringLiteral("lf")
                                         : QString::number(device.Termination))
          << '\n'
          << "read-timeout: " << device.ReadTimeout << '\n';
}

// Creates or changes a configuration from the connection options given; a new one starts from the
// settings a new configuration gets in the shell.
int set(CliContext& c, CDevices& devices, const QString& name) {
    for (const char* option : {"init-timeout", "trace", "simulation", "config"}) {
        if (c.parser.isSet(QLatin1String(option))) {
            c.err << "--" << option << " is not part of an interface configuration\n";
            return EXIT_USAGE;
        }
    }
    ConnectionOptions given;
    if (auto problem = ConnectionOptions::parse(c.parser, given, false)) {
        c.err << *problem << '\n';
        return EXIT_USAGE;
    }
    CDevice* device = devices.FindByName(name);
    if (!device) {
        if (const auto check = devices.CheckName(name); check != CDevices::NAME_OK) {
            c.err << "\"" << name << "\": " << CDevices::NameCheckText(check) << '\n';
            return EXIT_USAGE;
        }
        device = &devices.Add();
        *device = CDevice::WithDefaults();
        device->ID = -1;
        device->DisplayName = name;
    }
    auto isSet = [&](const char* option) { return c.parser.isSet(QLatin1String(option)); };
    if (isSet("port")) {
        const QVariant port = given.port;
        if (port.typeId() == QMetaType::Int) {
            if (port.toInt() < 1 || port.toInt() > 255) {
                c.err << "--port: a port number is 1 to 255, got " << port.toInt() << '\n';
                return EXIT_USAGE;
            }
            device->Port = static_cast<quint8>(port.toInt());
            device->PortName.clear();
        } else {
            device->PortName = port.toString();
        }
    }
    if (isSet("baud")) device->Baud = given.baud;
    if (isSet("parity")) device->Parity = static_cast<quint8>(given.parity);
    if (isSet("data-bits")) device->DataBits = static_cast<quint8>(given.dataBits);
    if (isSet("stop-bits")) device->StopBits = c.parser.value(QStringLiteral("stop-bits")).toFloat();
    if (isSet("handshake")) device->Protocol = static_cast<quint8>(given.handshaking.value_or(0));
    if (isSet("termination")) device->Termination = static_cast<qint16>(given.termination);
    if (isSet("read-timeout")) device->ReadTimeout = given.readTimeout;
    if (!devices.Save()) {
        c.err << devices.ErrorText() << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int configCommand(CliContext& c, const ConnectionOptions&, const QStringList& args) {
    const QString action = args.value(0);
    const qsizetype expected = action == QLatin1String("list") ? 1 : 2;
    if (!QStringList{QStringLiteral("list"), QStringLiteral("show"), QStringLiteral("set"),
                     QStringLiteral("delete")}
             .contains(action) ||
        args.size() != expected) {
        c.err << "usage: lumora config list | show NAME | set NAME [conn] | delete NAME\n";
        return EXIT_USAGE;
    }
    CDevices devices;
    if (!devices.Load()) {
        c.err << devices.ErrorText() << '\n';
        return EXIT_FAILED;
    }
    for (const QString& warning : devices.Warnings()) c.err << "warning: " << warning << '\n';
    if (action == QLatin1String("list")) {
        for (const CDevice& device : devices) c.out << device.DisplayName << '\n';
        return EXIT_OK;
    }
    const QString name = args[1];
    if (action == QLatin1String("set")) return set(c, devices, name);
    const CDevice* device = devices.FindByName(name);
    if (!device) {
        c.err << "no configuration named \"" << name << "\"; see lumora config list\n";
        return EXIT_FAILED;
    }
    if (action == QLatin1String("show")) {
        show(c, *device);
        return EXIT_OK;
    }
    devices.Remove(device->ID);
    if (!devices.Save()) {
        c.err << devices.ErrorText() << '\n';
        return EXIT_FAILED;
    }
    return EXIT_OK;
}
