#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CDriver;

// What the shell asks of every add-in. A fresh object is created for each purpose (one list fill, one
// tooltip, one launch) and released right after; `setLanguage` is always called first.
class AddIn {
public:
    virtual ~AddIn() = default;

    // Language base (10000, 11000, ...) for every text the add-in shows from now on.
    virtual void setLanguage(qint32 Language) = 0;
    virtual QString Caption() const = 0;
    virtual QString Description() const = 0;
    virtual bool SimulationModeSupported() const = 0;
    virtual bool ConnectionRequired() const = 0;
    // Asked after Run returns: true makes the shell close the connection.
    virtual bool ReconnectRequired() const = 0;
    virtual QString Version() const = 0;
    virtual QString Copyright() const = 0;
    // The icon as an encoded image file (PNG); empty for none. Bytes rather than a QIcon keep the
    // contract free of the GUI libraries, and they stay valid once the object is gone.
    virtual QByteArray Icon() const = 0;
    virtual QString ModuleCode() const = 0;
    // Returns when the add-in has finished; it may show its own windows meanwhile. The driver is the
    // shell's and is only borrowed for the call.
    virtual void Run(CDriver* DriverObject) = 0;
};
