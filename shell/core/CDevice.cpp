/*
 * Builds, compares and hands on one interface configuration. WithDefaults starts a record from the
 * connection defaults, SameSettings tells whether a record differs from its stored form, and
 * ApplyTo copies a record into the driver's port properties. ComPort and WholeStopBits turn the
 * record's fields into what both the driver and the store take: a port as a path or a number, and
 * whole stop bits.
 */
#include "CDevice.h"

#include <cmath>

#include "CDriver.h"
#include "ConnectionDefaults.h"

CDevice CDevice::WithDefaults() {
    CDevice device;
    device.Port = ConnectionDefaults::Port;
    device.Baud = ConnectionDefaults::Baud;
    device.Parity = ConnectionDefaults::Parity;
    device.DataBits = ConnectionDefaults::DataBits;
    device.StopBits = ConnectionDefaults::StopBits;
    device.Protocol = ConnectionDefaults::Handshaking;
    device.Termination = ConnectionDefaults::Termination;
    device.ReadTimeout = ConnectionDefaults::ReadTimeout;
    return device;
}

bool CDevice::SameSettings(const CDevice& other) const {
    // Stop bits are compared after rounding because only the whole number is stored: 1.4 and 1.0
    // both give 1 and count as the same.
    return DisplayName == other.DisplayName && Port == other.Port && Baud == other.Baud &&
           Parity == other.Parity && DataBits == other.DataBits && WholeStopBits() == other.WholeStopBits() &&
           Protocol == other.Protocol && Termination == other.Termination &&
           ReadTimeout == other.ReadTimeout && PortName == other.PortName;
}

qint32 CDevice::WholeStopBits() const {
    // The default rounding mode rounds halves to even.
    return static_cast<qint32>(std::lrint(StopBits));
}

QVariant CDevice::ComPort() const { return PortName.isEmpty() ? QVariant(int(Port)) : QVariant(PortName); }

void CDevice::ApplyTo(CDriver& driver) const {
    driver.setComPort(ComPort());
    driver.setComBaud(Baud);
    driver.setComParity(Parity);
    driver.setComDataBits(DataBits);
    driver.setComStopBits(WholeStopBits());
    driver.setComHandshaking(Protocol);
    driver.setComTermination(Termination);
    driver.setComReadTimeOut(ReadTimeout);
}
