#pragma once

#include <QString>
#include <QVariant>

class CDriver;

// One interface configuration: the serial settings the shell opens an instrument with. A new record
// has every field zero or empty.
struct CDevice {
    qint32 ID = 0;  // identity within one run, not stored
    QString DisplayName;
    quint8 Port = 0;
    qint32 Baud = 0;
    quint8 Parity = 0;
    quint8 DataBits = 0;
    float StopBits = 0;
    quint8 Protocol = 0;
    qint16 Termination = 0;
    qint32 ReadTimeout = 0;
    // The port's device path where ports are not numbered (Linux, macOS); when set, it is the port.
    QString PortName;

    // A record with the connection defaults, as a new configuration starts.
    static CDevice WithDefaults();
    // Whether the stored settings (name included, ID aside) are the same.
    bool SameSettings(const CDevice& other) const;

    // The nearest whole number, a half going to the even neighbour: 1.5 gives 2.
    qint32 WholeStopBits() const;
    // What the driver gets as its port: the device path when there is one, else the port number.
    QVariant ComPort() const;
    // Copies the settings into the driver's port properties, in the order the shell uses.
    void ApplyTo(CDriver& driver) const;
};
