/*
 * Turns one stored serial configuration into the values a CDriver takes and pushes them onto it.
 */
#include "CDevice.h"

#include <cmath>

#include "CDriver.h"

// Example: 1.5 stop bits give 2, and 2.5 would also give 2.
qint32 CDevice::WholeStopBits() const {
    // The default rounding mode rounds halves to even.
    return static_cast<qint32>(std::lrint(StopBits));
}

// A port name wins over the port number: only an empty name sends the number, as an int.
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
