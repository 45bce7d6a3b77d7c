/*
 * Carries commands to the instrument and its replies back over a SerialPort, and turns them into
 * the status hosts read as ResponseCode and Success. Send writes a command and, when asked, reads
 * its status line through Receive; both record the outcome in mResponseCode and mSuccess, retry a
 * protocol-error reply and emit CommunicationError on failure. OpenPort reopens the port,
 * DetectFirmware tells a running application from the boot monitor, and identify then queries
 * serial number and versions to match the model. Opening, closing and the queries refuse to nest
 * through busy flags, emitting Busy instead.
 */
#include "CDriver.h"

#include <QDate>
#include <QLocale>
#include <QScopeGuard>

#include "CFlashBootLoader.h"
#include "DriverInternals.h"
#include "DriverTexts.h"
#include "FStr.h"
#include "LumoraVersion.h"
#include "ModelTable.h"
#include "NumberText.h"
#include "QtSerialPort.h"
#include "TraceFile.h"

namespace {

// The device name until identify matches a model; each OpenPort that is not refused as busy starts
// from it.
const QString kUnknownDevice = QStringLiteral("?????");
// The exact status line that Send counts as success when it waits for the status.
const QString kOk = QStringLiteral("*0 ok");
// The Latin-1 character 0xDF, taken by versionQuery as the separator when a version reply has no
// blank.
const QChar kSharpS(0xDF);

}  // namespace

CDriver::CDriver(QObject* parent) : CDriver(nullptr, nullptr, parent) {}

// The clock is set in the initializer list because the default port built below is given it.
CDriver::CDriver(std::shared_ptr<SerialPort> port, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), mClock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
    guarded("Class_Initialize", [&] {
        mPort = port ? std::move(port) : std::make_shared<QtSerialPort>(mClock);
        mPort->setReadTimeout(ConnectionDefaults::ReadTimeout);
        // Pushes the default line settings to the port, as each line setter below does after its
        // change.
        RefreshComSettings();
        clearDatabaseCache();
    });
}

CDriver::~CDriver() {
    try {
        if (mPort && mPort->isOpen()) mPort->setOpen(false);
    } catch (...) {
        // Nothing can be reported from a destructor; the port object closes itself as it goes.
    }
}

QString CDriver::text(int number) const { return FStr(driverTexts(), mLanguage, number); }

// ---- properties -----------------------------------------------------------------------------

void CDriver::setLanguage(qint32 language) {
    Q_UNUSED(language);
    // The driver answers in English whatever the host asks for.
    mLanguage = LNG_ENGLISH;
}

// Switching simulation on closes an open port, and either switch resets the status to success, so
// no earlier failure stays visible.
void CDriver::setSimulation(bool simulation) {
    if (simulation && ComPortOpen()) ClosePort();
    mSuccess = true;
    mResponseCode = RSP_OK;
    mSimulation = simulation;
}

QVariant CDriver::ComPort() const { return mPort ? mPort->portNumber() : QVariant(); }

void CDriver::setComPort(const QVariant& port) {
    guarded("ComPort", [&] { mPort->setPortNumber(port); });
}

void CDriver::setComBaud(qint32 baud) {
    mComBaud = baud;
    RefreshComSettings();
}

void CDriver::setComParity(qint32 parity) {
    mComParity = parity;
    RefreshComSettings();
}

void CDriver::setComDataBits(qint32 dataBits) {
    mComDataBits = dataBits;
    RefreshComSettings();
}

void CDriver::setComStopBits(qint32 stopBits) {
    mComStopBits = stopBits;
    RefreshComSettings();
}

qint32 CDriver::ComHandshaking() const { return mPort ? mPort->handshaking() : CHS_NONE; }

void CDriver::setComHandshaking(qint32 handshaking) {
    guarded("ComHandshaking", [&] { mPort->setHandshaking(handshaking); });
}

qint32 CDriver::ComReadTimeOut() const { return mPort ? mPort->readTimeout() : 0; }

void CDriver::setComReadTimeOut(qint32 ms) {
    guarded("ComReadTimeOut", [&] { mPort->setReadTimeout(ms); });
}

bool CDriver::ComPortOpen() const { return mPort && mPort->isOpen(); }

void CDriver::RefreshComSettings() {
    // Parity codes 0 … 4 map to one letter each: baud 9600, parity 1, 8 data bits and 1 stop bit
    // give "9600,e,8,1", and a parity outside the table leaves its slot empty, "9600,,8,1".
    static const char* const kParity[] = {"n", "e", "o", "m", "s"};
    const QString parity =
        mComParity >= 0 && mComParity <= 4 ? QLatin1String(kParity[mComParity]) : QString();
    const QString settings =
        QStringLiteral("%1,%2,%3,%4").arg(mComBaud).arg(parity).arg(mComDataBits).arg(mComStopBits);
    guarded("RefreshComSettings", [&] { mPort->setSettings(settings); });
}

// Codes without a text of their own give an empty string.
QString CDriver::GetResponseText(qint32 Code) const {
    switch (Code) {
        case RSP_NO_FIRMWARE:
            return text(206);
        case RSP_TIMEOUT:
            return text(202);
        case RSP_PORT_NOT_OPEN:
            return text(203);
        case RSP_UNKNOWN_CODE:
            return text(201);
        case RSP_OK:
            return text(204);
        case RSP_SYNTAX_ERROR:
            return text(205);
        case RSP_RANGE_INVALID:
            return text(207);
        case RSP_PROTOCOL:
            return text(208);
        default:
            return {};
    }
}

QString CDriver::GetDriverInfo(qint32 DriverInfo) {
    QString result;
    switch (DriverInfo) {
        case _DRI_MODULE_CODE:
            result = QStringLiteral("SP2D");
            break;
        case DRI_DRIVER_NAME:
            result = text(121) + QLatin1Char(' ') + text(124);
            break;
        case DRI_DEVICE_NAME:
            result = mDeviceName;
            break;
        case DRI_VERSION:
            result = QStringLiteral(LUMORA_VERSION);
            break;
        case DRI_COPYRIGHT:
            result = QStringLiteral("Copyright \u00A9 2026 Tessaly GmbH");
            break;
        case DRI_FIRMWARE:
            result = mMinimumFirmware;
            break;
        default:
            break;
    }
    mResponseCode = RSP_OK;
    mSuccess = true;
    return result;
}

// ---- transaction ----------------------------------------------------------------------------

bool CDriver::Send(const QString& Command, bool WaitForOk, bool RaiseEvents, bool AddTermination) {
    // The arguments are recorded first, so RepeatLastCommand and resendForReply can replay this
    // call even when it is cancelled or fails.
    bool result = false;
    mLastCommand = Command;
    mLastWaitForOk = WaitForOk;
    mLastRaiseEvents = RaiseEvents;
    mLastAddTermination = AddTermination;
    if (RaiseEvents) {
        bool cancel = false;
        emit BeforeExecute(cancel);
        // A cancelled command counts as success without writing anything and leaves the status
        // untouched.
        if (cancel) return true;
    }
    // Cleared only at the end of both paths of the work, so when the work stops early the port is
    // taken as failed below.
    bool portFailed = true;
    guarded("Send", [&] {
        // A closed port fails at once with RSP_PORT_NOT_OPEN and nothing is written.
        if (!mPort->isOpen()) {
            mResponseCode = RSP_PORT_NOT_OPEN;
            mSuccess = false;
            portFailed = false;
            if (RaiseEvents) emit AfterExecute(false, mResponseCode);
            return;
        }
        for (bool repeated = false;; repeated = true) {
            QString wire = Command;
            if (AddTermination) wire += QChar(mComTermination);
            mPort->writeText(wire);
            LogSend(Command);
            // Without waiting, success only means the text was written.
            if (!WaitForOk) {
                mResponseCode = RSP_OK;
                result = true;
                if (RaiseEvents) emit AfterExecute(true, RSP_OK);
            } else {
                QString line;
                // Success needs the exact line "*0 ok"; any other status line still sets the code,
                // and a failed read leaves the code Receive set, such as RSP_TIMEOUT.
                if (Receive(line, false)) {
                    result = line == kOk;
                    mResponseCode = GetResponseCode(line);
                    if (RaiseEvents) emit AfterExecute(result, mResponseCode);
                } else {
                    result = false;
                }
            }
            mSuccess = result;
            // A protocol-error status gets the command written once more and its new reply taken
            // as final; the second pass always ends the loop.
            if (mResponseCode != RSP_PROTOCOL || repeated) break;
        }
        portFailed = false;
    });
    if (portFailed) {
        // The port failed under the command (a line gone down): the last exchange's outcome must not stand.
        result = false;
        mResponseCode = RSP_PORT_NOT_OPEN;
        mSuccess = false;
    }
    // CommunicationError goes out for every false result; a cancelled command returned before
    // this.
    if (!result) emit CommunicationError();
    return result;
}

bool CDriver::Receive(QString& Line, bool RaiseEvents) {
    bool result = false;
    // The line is emptied first, so a closed port hands back an empty line.
    Line.clear();
    guarded("Receive", [&] {
        if (!mPort->isOpen()) {
            mResponseCode = RSP_PORT_NOT_OPEN;
            if (RaiseEvents) emit AfterExecute(false, mResponseCode);
            return;
        }
        // A protocol-error reply is answered by resending the command and reading again: at most
        // five resends, so at most six lines are read; a failed resend keeps the last line read.
        for (int repeats = 0;; ++repeats) {
            Line = QString::fromLatin1(mPort->readLine());
            LogReceive(Line);
            if (GetResponseCode(Line) != RSP_PROTOCOL || repeats >= 5 || !resendForReply()) break;
        }
        // An empty line is a read that timed out. A single-star line is a status, a success only
        // for RSP_OK. Monitor prompts ("##", "**") or the warm-boot message mean no firmware runs.
        // Any other text is a data reply and counts as OK.
        if (Line.isEmpty()) {
            mResponseCode = RSP_TIMEOUT;
        } else if (Line.startsWith(QLatin1Char('*')) && !Line.startsWith(QLatin1String("**"))) {
            mResponseCode = GetResponseCode(Line);
            result = mResponseCode == RSP_OK;
        } else if (Line.startsWith(QLatin1String("##")) || Line.startsWith(QLatin1String("**")) ||
                   Line.contains(QLatin1String("Warmboot vector not found"), Qt::CaseInsensitive)) {
            mResponseCode = RSP_NO_FIRMWARE;
        } else {
            mResponseCode = RSP_OK;
            result = true;
        }
        if (RaiseEvents) emit AfterExecute(result, mResponseCode);
    });
    // mSuccess follows the result also when the port was closed and the work returned early.
    mSuccess = result;
    if (!result) emit CommunicationError();
    return result;
}

// A garbled reply asks for the command again. The repeat only writes the command; its reply is read by
// the Receive that asked for it, also when the command was first sent waiting for its status line
// (otherwise that status would be read twice over, ending in a time-out or an endless nesting).
bool CDriver::resendForReply() {
    // Send overwrites the recorded wait flag with false; restoring it keeps a later
    // RepeatLastCommand waiting for the status as the first send did.
    const bool waitForOk = mLastWaitForOk;
    const bool result = Send(mLastCommand, false, mLastRaiseEvents, mLastAddTermination);
    mLastWaitForOk = waitForOk;
    return result;
}

bool CDriver::RepeatLastCommand() {
    // Before any Send this replays an empty command with every flag false.
    return Send(mLastCommand, mLastWaitForOk, mLastRaiseEvents, mLastAddTermination);
}

void CDriver::FlushInput() {
    guarded("FlushInput", [&] { mPort->clearInput(); });
}

qint32 CDriver::Execute(const QString& Command, QStringList& Fields, bool StripEcho) {
    qint32 count = 0;
    // Returns the field count, 0 when sending or reading fails, and Fields is then left as it was.
    // With Command "GD 0" and StripEcho, the reply `GD 0 12,"a,b",3` becomes ` 12`, `"a,b"` and
    // `3`, count 3.
    guarded("Execute", [&] {
        if (!Send(Command, false, true, true)) return;
        QString line;
        if (!Receive(line, true)) return;
        if (StripEcho && line.startsWith(Command)) line.remove(0, Command.size());
        Fields = SplitFields(line);
        count = static_cast<qint32>(Fields.size());
    });
    return count;
}

qint32 CDriver::GetResponseCode(const QString& line) {
    // The number between the leading star and the first blank: "*0 ok" gives 0; a line without
    // star or blank, or with no number there (as "** x"), gives RSP_UNKNOWN_CODE.
    if (!line.startsWith(QLatin1Char('*'))) return RSP_UNKNOWN_CODE;
    const qsizetype blank = line.indexOf(QLatin1Char(' '), 1);
    if (blank < 0) return RSP_UNKNOWN_CODE;
    bool ok = false;
    const int code = line.mid(1, blank - 1).toInt(&ok);
    return ok ? code : RSP_UNKNOWN_CODE;
}

QStringList CDriver::SplitFields(const QString& text) {
    // Commas split fields except between quotes, and the quotes stay in the field. Empty text
    // still gives one empty field, and an unclosed quote keeps the rest of the line in one field.
    QStringList fields;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            current += c;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.append(current);
    return fields;
}

QString CDriver::TrimValue(const QString& text) {
    // Every quote is removed wherever it stands, then only blanks are trimmed, not tabs: ` "AB 12"
    // ` gives `AB 12`.
    QString value = text;
    value.remove(QLatin1Char('"'));
    qsizetype start = 0, end = value.size();
    while (start < end && value[start] == QLatin1Char(' ')) ++start;
    while (end > start && value[end - 1] == QLatin1Char(' ')) --end;
    return value.mid(start, end - start);
}

QString CDriver::field(const QStringList& fields, int index) {
    return index >= 0 && index < fields.size() ? fields[index] : QString();
}

// ---- opening --------------------------------------------------------------------------------

qint32 CDriver::OpenPort() {
    // While an open is under way, a nested call only emits Busy and reports OPS_OK.
    if (mBusyOpen) {
        emit Busy();
        return OPS_OK;
    }
    BusyScope busy(mBusyOpen);
    qint32 result = OPS_OK;
    // Identity and database cache are reset before anything else, so a failed open leaves no
    // earlier device's data.
    mDeviceName = kUnknownDevice;
    mFirmwareError = FW_NONE;
    mMinimumFirmware.clear();
    clearDatabaseCache();
    // Simulation reports firmware present without touching the port.
    if (mSimulation) {
        mFirmwareAvailable = true;
        return OPS_OK;
    }
    bool failed = true;
    guarded("OpenPort", [&] {
        // Reopen so that the current settings reach the device.
        if (mPort->isOpen()) mPort->setOpen(false);
        mPort->setBufferSizes(10000, 512);
        mPort->setOpen(true);
        // Input is discarded before detection so stale bytes are not taken for a reply.
        mPort->clearInput();
        DetectFirmware();
        if (mResponseCode == RSP_NO_FIRMWARE) {
            // The port stays open for the firmware loader.
            mFirmwareAvailable = false;
            result = OPS_NO_FIRMWARE;
        } else {
            // identify relies on the mSuccess that DetectFirmware left; when nothing answered, it
            // reports OPS_COMMUNICATION_ERROR at once.
            result = identify();
            mFirmwareAvailable = true;
        }
        failed = false;
    });
    // A port that could not be opened, or any other failure on the way, is no usable connection.
    if (failed) result = OPS_COMMUNICATION_ERROR;
    // Only a communication error closes the port again; wrong or missing firmware keeps it open.
    if (result == OPS_COMMUNICATION_ERROR) {
        guarded("OpenPort", [&] {
            if (mPort->isOpen()) mPort->setOpen(false);
        });
    }
    return result;
}

qint32 CDriver::OpenPortForFirmwareUpdate() {
    const qint32 result = OpenPort();
    // Only a communication error goes on to look for a boot loader; simulation and a call nested
    // inside a running open return the result as it is.
    if (result != OPS_COMMUNICATION_ERROR || mSimulation || mBusyOpen) return result;
    BusyScope busy(mBusyOpen);
    bool found = false;
    guarded("OpenPortForFirmwareUpdate", [&] {
        // OpenPort closed the failed port, so it is opened anew; the configured settings are tried
        // first and restored afterwards, also when the loader answered only at 38400.
        RefreshComSettings();
        const QString configured = mPort->settings();
        mPort->setOpen(true);
        for (const QString& settings : {configured, QStringLiteral("38400,N,8,1")}) {
            mPort->setSettings(settings);
            // found is assigned inside the condition, so it holds the answer at the last speed
            // tried.
            if ((found = bootLoaderAnswers())) break;
        }
        mPort->setSettings(configured);
    });
    if (!found) {
        guarded("OpenPortForFirmwareUpdate", [&] {
            if (mPort->isOpen()) mPort->setOpen(false);
        });
        return OPS_COMMUNICATION_ERROR;
    }
    // The state then matches a boot monitor found by OpenPort: no firmware, but a successful
    // exchange.
    mFirmwareAvailable = false;
    mResponseCode = RSP_NO_FIRMWARE;
    mSuccess = true;
    return OPS_NO_FIRMWARE;
}

// Whether a generation-2 boot loader answers its ready probe at the port's current settings. A download cut
// off inside a block, or bytes it took at the wrong speed, may leave the loader in the middle of a command.
bool CDriver::bootLoaderAnswers() {
    // The resync bytes are logged as uppercase hex. The pause and the cleared input keep whatever
    // the loader answers to them from being read as the answer to the probe below.
    mPort->write(kLoaderResync);
    LogSend(QString::fromLatin1(kLoaderResync.toHex(' ').toUpper()));
    mClock->sleepMs(300);
    mPort->clearInput();
    mPort->write("M\r");
    LogSend(QStringLiteral("M\r"));
    // The probe reads with the initialization timeout; the scope guard puts the old timeout back
    // on every return.
    const int savedTimeout = mPort->readTimeout();
    mPort->setReadTimeout(mComInitializeTimeOut);
    auto restore = qScopeGuard([&] { mPort->setReadTimeout(savedTimeout); });
    // At most two lines are read: any line with "##" is an answer, and an empty line (a timeout)
    // ends the search early.
    for (int i = 0; i < 2; ++i) {
        const QString line = QString::fromLatin1(mPort->readLine());
        if (!line.isEmpty()) LogReceive(line);
        if (line.contains(QLatin1String("##"))) return true;
        if (line.isEmpty()) break;
    }
    return false;
}

qint32 CDriver::identify() {
    // Each query reports failure only through mSuccess, so it is checked after every one; the
    // serial number itself is not kept.
    if (!mSuccess) return OPS_COMMUNICATION_ERROR;
    mClock->processEvents();
    GetSerialNumber();
    if (!mSuccess) return OPS_COMMUNICATION_ERROR;
    const QString shortVersion = GetShortVersion();
    if (!mSuccess) return OPS_COMMUNICATION_ERROR;
    const QString firmware = GetFirmwareVersion();
    const double version = leadingNumber(firmware);
    // mFirmwareV2 is set before the success check, so a failed firmware query still updates it.
    mFirmwareV2 = version >= 2.0;
    if (!mSuccess) return OPS_COMMUNICATION_ERROR;

    const ModelMatch model = matchModel(shortVersion);
    mDeviceName = model.deviceName;
    mFirmwareError = model.firmwareError;
    mMinimumFirmware = model.minimumFirmware;
    // Only a model checked by minimum version can pass; it fails when the firmware's number is
    // below the minimum's, e.g. 1.12 against 1.2, and is then marked FW_OUT_DATED. A failing match
    // emits InvalidFirmware with the reported firmware text.
    bool wrong = model.check != ModelMatch::Check::MinimumVersion;
    if (!wrong && version < leadingNumber(model.minimumFirmware)) {
        mFirmwareError = FW_OUT_DATED;
        wrong = true;
    }
    if (!wrong) return OPS_OK;
    emit InvalidFirmware(firmware);
    return OPS_WRONG_FIRMWARE;
}

void CDriver::DetectFirmware() {
    // Status starts unknown and failed; the exchanges below overwrite it, and a return after an
    // empty reply leaves mSuccess false, which identify reports as a communication error.
    mResponseCode = RSP_UNKNOWN_CODE;
    mSuccess = false;
    // The initialization timeout applies to every read here and is restored on any exit.
    const int savedTimeout = mPort->readTimeout();
    mPort->setReadTimeout(mComInitializeTimeOut);
    auto restore = qScopeGuard([&] { mPort->setReadTimeout(savedTimeout); });

    auto noFirmware = [this] {
        mResponseCode = RSP_NO_FIRMWARE;
        mSuccess = true;
    };
    auto monitorPrompt = [](const QString& line) {
        return line.contains(QLatin1String("##")) || line.contains(QLatin1String("**"));
    };
    auto commError = [](const QString& line) {
        return line.contains(QLatin1String("Comm-Error"), Qt::CaseInsensitive);
    };

    guarded("DetectFirmware", [&] {
        // A running application answers the empty command with a syntax error.
        Send(QString(), true, false, true);
        if (mResponseCode == RSP_SYNTAX_ERROR) {
            mResponseCode = RSP_OK;
            mSuccess = true;
            return;
        }
        // Any other status means no application answered; the pending reply is read off before the
        // monitor is probed.
        QString line;
        Receive(line, false);

        // The monitor probe is sent bare, without termination or waiting; up to four reads wait
        // for a first non-empty line.
        if (!Send(QStringLiteral("M"), false, false, false)) return;
        for (int i = 0; i < 4; ++i) {
            Receive(line, false);
            if (!line.isEmpty()) break;
        }
        if (monitorPrompt(line)) return noFirmware();
        // Without a prompt a break is pulsed, and a reply containing "Comm-Error" is also taken as
        // the monitor; no reply at all ends detection as failed.
        pulseBreak();
        Receive(line, false);
        if (commError(line)) return noFirmware();
        if (line.isEmpty()) return;

        // The monitor may be listening at its own speed.
        mPort->setSettings(QStringLiteral("38400,N,8,1"));
        // The port stays at 38400 8N1 whether the monitor answers here or not; the same probe and
        // break run once more.
        if (!Send(QStringLiteral("M"), false, false, false)) return;
        Receive(line, false);
        if (monitorPrompt(line)) return noFirmware();
        pulseBreak();
        Receive(line, false);
        if (commError(line)) return noFirmware();
    });
}

// The break is held for 500 ms of the driver's clock.
void CDriver::pulseBreak() {
    mPort->setBreak(true);
    mClock->sleepMs(500);
    mPort->setBreak(false);
}

void CDriver::ClosePort() {
    // Closing has its own busy flag, so a close during an open or a query is not refused.
    if (mBusyClose) {
        emit Busy();
        return;
    }
    BusyScope busy(mBusyClose);
    guarded("ClosePort", [&] {
        // An already closed port is left alone; pending events are processed before the port goes
        // down.
        if (!mPort->isOpen()) return;
        mClock->processEvents();
        mPort->setOpen(false);
    });
}

std::shared_ptr<CFlashBootLoader> CDriver::GetFlashBootLoaderObject() {
    // The loader gets this driver's port, clock and language; the pointer stays empty when the
    // work does not complete.
    std::shared_ptr<CFlashBootLoader> loader;
    guarded("GetFlashBootLoaderObject",
            [&] { loader = std::make_shared<CFlashBootLoader>(mPort, mClock, mLanguage); });
    return loader;
}

// ---- device information ---------------------------------------------------------------------

QString CDriver::identityQuery(const char* operation, const QString& command, const char* simulated) {
    // Queries share one busy flag; a refused call returns an empty string and leaves the status as
    // it was.
    if (mBusyOperation) {
        emit Busy();
        return {};
    }
    BusyScope busy(mBusyOperation);
    QString value;
    guarded(operation, [&] {
        if (mSimulation) {
            value = QString::fromUtf8(simulated);
            return;
        }
        if (!Send(command, false, true, true)) return;
        QString line;
        if (!Receive(line, true)) return;
        // The first two characters of the reply are dropped, then quotes and outer blanks: `ab
        // "12"` gives `12`. Whatever else is pending is then discarded.
        value = TrimValue(line.mid(2));
        FlushInput();
    });
    return value;
}

QString CDriver::GetSerialNumber() {
    return identityQuery("GetSerialNumber", QStringLiteral("GS"), "352100101");
}

QString CDriver::GetCompanyName() {
    return identityQuery("GetCompanyName", QStringLiteral("GC"), "Kavell GmbH");
}

QString CDriver::GetManufacturerName() {
    return identityQuery("GetManufacturerName", QStringLiteral("GH"), "Kavell GmbH");
}

QString CDriver::versionQuery(const char* operation, const QString& command, bool firmwarePart) {
    if (mBusyOperation) {
        emit Busy();
        return {};
    }
    BusyScope busy(mBusyOperation);
    QString value;
    guarded(operation, [&] {
        if (mSimulation) {
            value = firmwarePart ? QStringLiteral("0.24")
                    : command == QLatin1String("GV")
                        ? QStringLiteral("Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02")
                        : QStringLiteral("HRV-F1 1.12");
            return;
        }
        if (!Send(command, false, true, true)) return;
        QString line;
        // A failed exchange gives no version: an error status is no version text.
        if (!Receive(line, true)) return;
        // Without firmwarePart the whole reply line is the value.
        if (!firmwarePart) {
            value = line;
            return;
        }
        // The firmware part is the text after the first blank, or after 0xDF when there is none:
        // "HRV-F1 1.12" gives "1.12", and a reply with neither gives an empty string.
        qsizetype at = line.indexOf(QLatin1Char(' '));
        if (at < 0) at = line.indexOf(kSharpS);
        if (at >= 0) value = line.mid(at + 1);
    });
    return value;
}

QString CDriver::GetLongVersion() { return versionQuery("GetLongVersion", QStringLiteral("GV"), false); }

// The short version and the firmware number come from the same "GV 1" reply.
QString CDriver::GetShortVersion() { return versionQuery("GetShortVersion", QStringLiteral("GV 1"), false); }

QString CDriver::GetFirmwareVersion() {
    return versionQuery("GetFirmwareVersion", QStringLiteral("GV 1"), true);
}

bool CDriver::keyIsToday(const QString& key) const {
    // A blank key never matches; otherwise it must equal today's date by the driver's clock in the
    // system's short format, the ISO form or day.month.year with a four-digit year.
    const QString k = key.trimmed();
    if (k.isEmpty()) return false;
    const QDate today = mClock->now().date();
    const QLocale system = QLocale::system();
    const QString forms[] = {
        system.toString(today, QLocale::ShortFormat),
        today.toString(Qt::ISODate),
        today.toString(QStringLiteral("dd.MM.yyyy")),
    };
    for (const QString& form : forms)
        if (k == form) return true;
    return false;
}

void CDriver::factorySet(const char* operation, const QString& key, const QString& command) {
    if (mBusyOperation) {
        emit Busy();
        return;
    }
    BusyScope busy(mBusyOperation);
    guarded(operation, [&] {
        // A key that is not today's date, or simulation, sends nothing and leaves the status
        // untouched; the set command goes out only after the XX command returned an OK status.
        if (!keyIsToday(key) || mSimulation) return;
        if (Send(QStringLiteral("XX 4827"), true, true, true) && mResponseCode == RSP_OK)
            Send(command, true, true, true);
    });
}

void CDriver::XXSetSerialNumber(const QString& Key, const QString& SerialNumber) {
    Q_UNUSED(Key);
    Q_UNUSED(SerialNumber);
    // No command of the instrument stores a serial number; the member only keeps its busy behaviour.
    if (mBusyOperation) emit Busy();
}

void CDriver::XXSetCompanyName(const QString& Key, const QString& CompanyName) {
    factorySet("XXSetCompanyName", Key, QStringLiteral("SC ") + CompanyName);
}

void CDriver::XXSetManufacturerName(const QString& Key, const QString& ManufacturerName) {
    factorySet("XXSetManufacturerName", Key, QStringLiteral("SH ") + ManufacturerName);
}

// ---- trace ----------------------------------------------------------------------------------

void CDriver::LogSend(const QString& text) {
    // Tracing off or empty text does nothing; otherwise the signal goes out, and a named file gets
    // the line prefixed "CMD: " with the clock's time.
    if (text.isEmpty() || !mTrace) return;
    emit TraceSend(text);
    if (!mTraceFileName.isEmpty())
        AppendTraceLine(mTraceFileName, QStringLiteral("CMD: ") + text, mClock->now());
}

void CDriver::LogReceive(const QString& text) {
    // Same as LogSend, with the "RSP: " prefix.
    if (text.isEmpty() || !mTrace) return;
    emit TraceReceive(text);
    if (!mTraceFileName.isEmpty())
        AppendTraceLine(mTraceFileName, QStringLiteral("RSP: ") + text, mClock->now());
}
