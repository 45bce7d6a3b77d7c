#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "ConnectionState.h"
#include "OpenOutcome.h"

class CDevices;
class CDriver;

// Opens and closes the shell's one connection with the selected interface configuration, or a
// simulated one, and keeps what the main window shows of it. Shows nothing itself: a message that
// applies is emitted and returned, the window presents it.
class CConnectionController : public QObject {
    Q_OBJECT

public:
    // One entry of the toolbar list of interface configurations.
    struct DeviceConfigEntry {
        QString text;
        qint32 id = 0;
        bool operator==(const DeviceConfigEntry&) const = default;
    };

    // Both outlive the controller.
    CConnectionController(CDriver& driver, CDevices& devices, QObject* parent = nullptr);

    // The "/monitor" switch: traffic and separators go to the tracer, and the driver traces.
    void setTraceFlag(bool on) { mTraceFlag = on; }
    bool TraceFlag() const { return mTraceFlag; }

    // Opens (with the selected configuration) or closes. Opening shows the outcome's message, if any,
    // before the state changes; a failed open leaves commands and status as they were.
    OpenOutcome SetConnection(bool open, bool simulation);
    void ShowConnectionStatus(bool connected, bool simulation);
    // Always true.
    bool ShowConnectionLed(bool show);
    // Refills the configuration list from the configurations in memory, selects the first and closes
    // the connection.
    void FillDeviceConfigList();
    // Builds the status: the configuration list, the indicator, and the connection closed.
    void InitStatusBar();
    // The shell's first steps at shutdown: the indicator goes, an open port is closed.
    void Shutdown();

    QList<DeviceConfigEntry> DeviceConfigList() const { return mEntries; }
    // The selected entry's index, -1 for none.
    int SelectedDeviceConfig() const { return mSelected; }
    void SelectDeviceConfig(int index);
    // The list has entries and one of them is selected.
    bool HasSelectedDeviceConfig() const { return mSelected >= 0 && mSelected < mEntries.size(); }

    const ConnectionState& State() const { return mState; }
    bool Connected() const { return mState.connected; }
    // The firmware version the driver last reported as invalid.
    QString DetectedFirmware() const { return mDetectedFirmware; }
    CDriver& Driver() const { return mDriver; }

signals:
    void StateChanged(const ConnectionState& state);
    // A message to show now, in this order among the state changes.
    void Message(const ShellMessage& message);
    // The driver's traffic while the trace flag is set, and the separator written at each close.
    void TraceSend(const QString& data);
    void TraceReceive(const QString& data);
    void TraceSeparator();

private:
    void setCommands(bool open, bool close, bool simulation);

    CDriver& mDriver;
    CDevices& mDevices;
    ConnectionState mState;
    QList<DeviceConfigEntry> mEntries;
    int mSelected = -1;
    bool mTraceFlag = false;
    QString mDetectedFirmware;
};
