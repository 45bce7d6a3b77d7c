/*
 * Sets up the shell's connection controller over a driver that talks to a scripted fake serial
 * port, with port, driver and test sharing one virtual clock. The constructor adds one device
 * configuration, turns each Message and StateChanged signal into a line of events, builds the
 * status bar and then empties events, so only what follows is recorded. A test calls script() to
 * program how the port answers for one kind of instrument, then drives the controller and compares
 * events.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "CConnectionController.h"
#include "CDevices.h"
#include "CDriver.h"
#include "FakeSerialPort.h"
#include "VirtualClock.h"

// Instruments a script stands for.
enum class Instrument { Current, OutDated, Beta, UnknownModel, BootMonitor, Silent };

// The shell's connection over a scripted instrument on virtual time, with one interface configuration
// and the status bar built; messages and state changes are written down in order.
struct ShellRig {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeSerialPort> port = std::make_shared<FakeSerialPort>(clock);
    // Members initialize in declaration order, so clock and port already exist when the driver
    // receives them, and driver and devices exist before the controller is bound to them.
    CDriver driver{port, clock};
    CDevices devices;
    CConnectionController controller{driver, devices};
    // Messages and state changes in the order they came.
    QStringList events;

    ShellRig() {
        addDevice(QStringLiteral("Lab"), 0, QStringLiteral("/dev/ttyLab"));
        QObject::connect(&controller, &CConnectionController::Message, [this](const ShellMessage& m) {
            events << QStringLiteral("message %1").arg(m.text);
        });
        QObject::connect(&controller, &CConnectionController::StateChanged, [this](const ConnectionState& s) {
            events << QStringLiteral("state %1").arg(s.statusTextNumber);
        });
        controller.InitStatusBar();
        // Drops whatever the status bar emitted while it was being built.
        events.clear();
    }

    void addDevice(const QString& name, qint32 id, const QString& portName) {
        CDevice& device = devices.Add();
        // Overwrites the new entry with defaults, so every field not set below keeps its default
        // value.
        device = CDevice::WithDefaults();
        device.ID = id;
        device.DisplayName = name;
        device.PortName = portName;
    }

    void script(Instrument instrument) {
        auto application = [this](const QByteArray& shortVersion) {
            port->answer("", {{"*1 syntax error"}});
            port->answer("GS", {{"GS \"352100101\""}});
            port->answer("GV 1", {{shortVersion}});
        };
        switch (instrument) {
            case Instrument::Current:
                application("HRV-F1 1.12");
                break;
            case Instrument::OutDated:
                application("HRV-2600 2.01");
                break;
            case Instrument::Beta:
                // Split into two literals because a hex escape takes every hex digit after it;
                // joined, the following 2 would become part of the escape.
                application(
                    "2630_\xDF"
                    "2.20");
                break;
            case Instrument::UnknownModel:
                application("XYZ-1 1.00");
                break;
            case Instrument::BootMonitor:
                // Registers no answers; the port replies only when the command M is written.
                port->onWrite = [this](const QByteArray& command) {
                    if (command == "M") port->reply("** Monitor");
                };
                break;
            case Instrument::Silent:
                break;
        }
    }
};
