/*
 * Drives the serial connection for the main window. It keeps the list of device configurations,
 * opens or closes the driver's port for the selected one, and keeps one state record of indicator,
 * status text and enabled commands. setCommands only fills that record, so SetConnection always
 * follows it with ShowConnectionStatus, which emits StateChanged.
 */
#include "CConnectionController.h"

#include "CDevices.h"
#include "CDriver.h"
#include "FStr.h"
#include "ShellLanguage.h"
#include "ShellTexts.h"

CConnectionController::CConnectionController(CDriver& driver, CDevices& devices, QObject* parent)
    : QObject(parent), mDriver(driver), mDevices(devices) {
    // The firmware text reported as invalid is kept for the message OpenOutcome builds after an
    // open.
    connect(&mDriver, &CDriver::InvalidFirmware, this,
            [this](const QString& detected) { mDetectedFirmware = detected; });
    connect(&mDriver, &CDriver::TraceSend, this, [this](const QString& data) {
        if (mTraceFlag) emit TraceSend(data);
    });
    connect(&mDriver, &CDriver::TraceReceive, this, [this](const QString& data) {
        if (mTraceFlag) emit TraceReceive(data);
    });
}

OpenOutcome CConnectionController::SetConnection(bool open, bool simulation) {
    if (mDevices.Count() == 0) {
        setCommands(false, false, false);
        ShowConnectionStatus(false, false);
        // The last configuration went while connected: the port is not kept open behind "Not connected".
        if (mDriver.ComPortOpen()) {
            mDriver.ClosePort();
            if (mTraceFlag) emit TraceSeparator();
        }
        return {};
    }
    // Closing leaves Open and Simulation enabled and Close disabled; a trace separator goes out
    // even when no port was open.
    if (!open) {
        setCommands(true, false, true);
        ShowConnectionStatus(false, false);
        if (mDriver.ComPortOpen()) mDriver.ClosePort();
        if (mTraceFlag) emit TraceSeparator();
        return {};
    }

    // The list always has a selection once filled; without one there is nothing to open with.
    const CDevice* device = HasSelectedDeviceConfig() ? mDevices.Devices(mEntries.at(mSelected).id) : nullptr;
    if (!device) return {};
    device->ApplyTo(mDriver);
    mDriver.setSimulation(simulation);
    mDriver.setTrace(mTraceFlag);
    const qint32 status = mDriver.OpenPort();
    // OpenOutcome decides from the open status and the firmware details. Only a successful open
    // changes the commands and the status; after a failure they stay as they were.
    const OpenOutcome outcome = OpenOutcome::For(status, mDriver.FirmwareError(), mDetectedFirmware,
                                                 mDriver.GetDriverInfo(DRI_FIRMWARE));
    if (outcome.message) emit Message(*outcome.message);
    if (outcome.open) {
        setCommands(false, true, false);
        ShowConnectionStatus(true, simulation);
    }
    return outcome;
}

void CConnectionController::ShowConnectionStatus(bool connected, bool simulation) {
    mState.connected = connected;
    mState.simulation = simulation;
    mState.statusArgs.clear();
    if (!connected) {
        mState.indicator = IndicatorColour::Red;
        // Which text shows: 163 when not connected, 162 when simulated, 161 with the serial number
        // as its argument, and 164 when connected without firmware available.
        mState.statusTextNumber = 163;
    } else {
        mState.indicator = IndicatorColour::Green;
        if (simulation) {
            mState.statusTextNumber = 162;
        } else if (mDriver.FirmwareAvailable()) {
            mState.statusTextNumber = 161;
            mState.statusArgs = {mDriver.GetSerialNumber()};
        } else {
            mState.statusTextNumber = 164;
        }
    }
    mState.statusText = QStringLiteral("     ") +
                        FStrList(shellTexts(), GetLanguage(), mState.statusTextNumber, mState.statusArgs) +
                        QStringLiteral("   ");
    emit StateChanged(mState);
}

bool CConnectionController::ShowConnectionLed(bool show) {
    // StateChanged fires only when visibility really changes; the result is always true.
    if (show != mState.indicatorShown) {
        mState.indicatorShown = show;
        emit StateChanged(mState);
    }
    return true;
}

void CConnectionController::FillDeviceConfigList() {
    mEntries.clear();
    for (const CDevice& device : mDevices) mEntries.append({device.DisplayName, device.ID});
    // Entries follow the store's order and the first one is selected; refilling also closes any
    // open port.
    mSelected = mEntries.isEmpty() ? -1 : 0;
    SetConnection(false, false);
}

void CConnectionController::InitStatusBar() {
    FillDeviceConfigList();
    ShowConnectionLed(true);
    SetConnection(false, false);
}

void CConnectionController::Shutdown() {
    ShowConnectionLed(false);
    // Only an open port is closed here; otherwise the commands and the status text stay as they
    // are.
    if (mDriver.ComPortOpen()) SetConnection(false, false);
}

void CConnectionController::SelectDeviceConfig(int index) {
    // An index outside the list clears the selection instead of keeping the old one.
    mSelected = index >= 0 && index < mEntries.size() ? index : -1;
}

void CConnectionController::setCommands(bool open, bool close, bool simulation) {
    mState.openEnabled = open;
    mState.closeEnabled = close;
    mState.simulationEnabled = simulation;
}
