/*
 * Builds a CDriver on a FakeSerialPort and a VirtualClock that share one clock, and turns each
 * signal the driver emits into one text line in events, so tests can compare what happened and in
 * what order. The BeforeExecute handler copies cancelNext into the driver's cancel flag, so a test
 * can veto commands. cancelNext is never reset by the rig, so every later command is cancelled
 * until the test clears it. application() scripts the replies of an instrument on application
 * firmware, and open() marks the port open.
 */
#pragma once

#include <QStringList>
#include <memory>

#include "CDriver.h"
#include "FakeSerialPort.h"
#include "VirtualClock.h"

// A driver on a scripted port and virtual time, with every event it raises written down in order.
struct DriverRig {
    // Members are built in declaration order, so clock must come first: both port and driver take
    // it.
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<FakeSerialPort> port = std::make_shared<FakeSerialPort>(clock);
    CDriver driver{port, clock};
    QStringList events;
    bool cancelNext = false;

    DriverRig() {
        QObject::connect(&driver, &CDriver::CommunicationError, [this] { events << "CommunicationError"; });
        QObject::connect(&driver, &CDriver::Error, [this](qint32 n, const QString&, const QString& function) {
            events << QStringLiteral("Error %1 %2").arg(function).arg(n);
        });
        QObject::connect(&driver, &CDriver::InvalidFirmware,
                         [this](const QString& f) { events << "InvalidFirmware " + f; });
        QObject::connect(&driver, &CDriver::BeforeExecute, [this](bool& cancel) {
            events << "BeforeExecute";
            cancel = cancelNext;
        });
        QObject::connect(&driver, &CDriver::AfterExecute, [this](bool ok, qint32 code) {
            events << QStringLiteral("AfterExecute %1 %2").arg(ok ? "true" : "false").arg(code);
        });
        QObject::connect(&driver, &CDriver::Busy, [this] { events << "Busy"; });
    }

    // An instrument running its application firmware.
    void application(const QByteArray& shortVersion = "HRV-F1 1.12") {
        port->answer("", {{"*1 syntax error"}});
        port->answer("GS", {{"GS \"352100101\""}});
        // "GV 1" gets the bare short version, while "GV" gets a longer banner with the short
        // version embedded in the middle.
        port->answer("GV 1", {{shortVersion}});
        port->answer("GV", {{"Kavell HRV-2100+ Version " + shortVersion + " 13.05.02"}});
    }

    void open() { port->setOpen(true); }
};
