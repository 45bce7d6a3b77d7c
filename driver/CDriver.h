#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "Clock.h"
#include "ConnectionDefaults.h"
#include "DatabaseImage.h"
#include "DatabaseRecord.h"
#include "DriverTypes.h"
#include "Language.h"
#include "SerialPort.h"
#include "hrv2100_export.h"

class CFlashBootLoader;
class ImageReception;

// The one object through which hosts talk to a retroreflectometer over its serial line.
class HRV2100_EXPORT CDriver : public QObject {
    Q_OBJECT

public:
    explicit CDriver(QObject* parent = nullptr);
    // For hosts and tests that bring their own port and time.
    CDriver(std::shared_ptr<SerialPort> port, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~CDriver() override;

    qint32 Language() const { return mLanguage; }
    void setLanguage(qint32 language);
    bool FirmwareAvailable() const { return mFirmwareAvailable; }
    bool Simulation() const { return mSimulation; }
    void setSimulation(bool simulation);
    bool ComSpy() const { return mComSpy; }
    void setComSpy(bool on) { mComSpy = on; }
    bool Trace() const { return mTrace; }
    void setTrace(bool on) { mTrace = on; }
    QString TraceFileName() const { return mTraceFileName; }
    void setTraceFileName(const QString& fileName) { mTraceFileName = fileName; }
    QVariant ComPort() const;
    void setComPort(const QVariant& port);
    qint32 ComBaud() const { return mComBaud; }
    void setComBaud(qint32 baud);
    qint32 ComParity() const { return mComParity; }
    void setComParity(qint32 parity);
    qint32 ComDataBits() const { return mComDataBits; }
    void setComDataBits(qint32 dataBits);
    qint32 ComStopBits() const { return mComStopBits; }
    void setComStopBits(qint32 stopBits);
    qint32 ComHandshaking() const;
    void setComHandshaking(qint32 handshaking);
    qint32 ComTermination() const { return mComTermination; }
    void setComTermination(qint32 termination) { mComTermination = termination; }
    qint32 ComReadTimeOut() const;
    void setComReadTimeOut(qint32 ms);
    qint32 ComInitializeTimeoOut() const { return mComInitializeTimeOut; }
    void setComInitializeTimeoOut(qint32 ms) { mComInitializeTimeOut = ms; }
    bool ComPortOpen() const;
    qint32 ResponseCode() const { return mResponseCode; }
    bool Success() const { return mSuccess; }
    // The Busy property; the event of the same name is the signal Busy().
    bool isBusy() const { return mBusyOpen || mBusyClose || mBusyOperation; }

    QString GetResponseText(qint32 Code) const;
    QString GetDriverInfo(qint32 DriverInfo);
    qint32 OpenPort();
    // OpenPort for a firmware update: when neither an application nor the boot monitor answers, a boot loader
    // left running by an earlier download is looked for at the configured speed and at the boot loader's high
    // speed. OPS_NO_FIRMWARE when only a boot loader answered; the port then stays open at the configured
    // settings, for the loader to take over.
    qint32 OpenPortForFirmwareUpdate();
    void ClosePort();
    std::shared_ptr<CFlashBootLoader> GetFlashBootLoaderObject();
    void RaiseTraceSend(const QString& data) { LogSend(data); }
    void RaiseTraceReceive(const QString& data) { LogReceive(data); }
    QString GetSerialNumber();
    QString GetCompanyName();
    QString GetManufacturerName();
    QString GetLongVersion();
    QString GetShortVersion();
    QString GetFirmwareVersion();
    qint32 GetDatabaseSize();
    qint32 GetDatabaseRecordCount();
    void GetDatabaseRecord(qint32 Record, DatabaseRecord& Fields);
    // The record's fields one by one; the last fourteen may be left out.
    void GetDatabaseRecord(qint32 Record, bool& Deleted, QDateTime& DateTime, float& Qd, float& RL,
                           qint32& AverageCounter, QString& Location, QString& Street, QString& Remark,
                           QString& Operator, QString& km, QString& Section, QString& Line,
                           QString& Direction, QString& Typ, QString& Standard, QString* GPSB = nullptr,
                           QString* GPSL = nullptr, QString* tempC = nullptr, QString* rH = nullptr,
                           QString* Color = nullptr, QString* RL15m = nullptr, QString* Angle = nullptr,
                           QString* CalibColor = nullptr, QString* aux1 = nullptr, QString* aux2 = nullptr,
                           QString* aux3 = nullptr, QString* aux4 = nullptr, QString* aux5 = nullptr,
                           QString* aux6 = nullptr);
    void RemoveDatabaseRecord(qint32 Record, bool RefreshDatabaseAfterRemove = false);
    void RefreshDatabase();
    void XXSetSerialNumber(const QString& Key, const QString& SerialNumber);
    void XXSetCompanyName(const QString& Key, const QString& CompanyName);
    void XXSetManufacturerName(const QString& Key, const QString& ManufacturerName);
    bool FirmwareV2() const { return mFirmwareV2; }
    bool G15mV2();
    void DBclearV2() { clearDatabaseCache(); }
    qint32 FirmwareError() const { return mFirmwareError; }

    // The command transaction, used by the operations above and open to tests.
    bool Send(const QString& Command, bool WaitForOk, bool RaiseEvents, bool AddTermination);
    bool Receive(QString& Line, bool RaiseEvents);
    qint32 Execute(const QString& Command, QStringList& Fields, bool StripEcho);
    bool RepeatLastCommand();
    void FlushInput();
    static qint32 GetResponseCode(const QString& line);
    static QStringList SplitFields(const QString& text);
    static QString TrimValue(const QString& text);
    // A field of SplitFields' result; empty beyond the last one.
    static QString field(const QStringList& fields, int index);

    // The record cache of newer firmware.
    bool CheckDatabaseCache();
    // A batch of reads and deletions against one database image (newer firmware). Pinning checks the cache
    // once, fetching the image when it changed; until UnpinDatabaseCache the database operations then answer
    // from that image and delete from it without asking the instrument again, and nothing is fetched.
    // True when the instrument reported its identification and the whole image is held (older firmware:
    // nothing to pin, true). A failed pin pins nothing.
    bool PinDatabaseCache();
    void UnpinDatabaseCache() { mCache.pinned = false; }
    bool DatabaseCachePinned() const { return mCache.pinned; }
    // One "GD 0" exchange: the identification the instrument reports now, nothing fetched; none when it did
    // not report one (or the firmware has no database image).
    std::optional<qint32> QueryDatabaseIdentification();
    void DownloadDatabaseImage();
    qint32 cachedIdentification() const { return mCache.identification; }
    qsizetype cachedRecordCount() const { return mCache.records.size(); }
    // A cached record as decoded, for what GetDatabaseRecord does not hand out (its series time, its 15 m
    // flag); none out of range.
    const CachedRecord* cachedRecord(qint32 Record) const {
        return Record >= 0 && Record < mCache.records.size() ? &mCache.records[Record] : nullptr;
    }

    // Reads a decimal number with the point as separator, whatever the system's locale.
    static float CFloat(const QString& text);

    // Whether a factory key names today's date.
    bool keyIsToday(const QString& key) const;

signals:
    void CommunicationError();
    void Error(qint32 ErrorNumber, const QString& ErrorDescription, const QString& ErrorFunction);
    void InvalidFirmware(const QString& DetectedFirmware);
    void TraceSend(const QString& data);
    void TraceReceive(const QString& data);
    void BeforeExecute(bool& Cancel);
    void AfterExecute(bool Success, qint32 ResponseCode);
    void Busy();
    // While a newer instrument's database image arrives: the bytes received so far and the size it announced.
    void DatabaseImageProgress(qint64 Received, qint64 Announced);

private:
    template <typename Work>
    void guarded(const char* operation, Work&& work);
    QString text(int number) const;
    void RefreshComSettings();
    void DetectFirmware();
    void pulseBreak();
    bool bootLoaderAnswers();
    qint32 identify();
    bool resendForReply();
    QString identityQuery(const char* operation, const QString& command, const char* simulated);
    QString versionQuery(const char* operation, const QString& command, bool firmwarePart);
    void factorySet(const char* operation, const QString& key, const QString& command);
    void LogSend(const QString& text);
    void LogReceive(const QString& text);
    void clearDatabaseCache();
    template <typename Result>
    Result databaseCount(const char* operation, int fieldIndex, Result simulated);
    void simulatedRecord(qint32 record, DatabaseRecord& r) const;
    void recordFromInstrument(qint32 record, DatabaseRecord& r);
    void recordFromCache(qint32 record, DatabaseRecord& r) const;
    // Decodes a received image into the cache and notes how whole it was.
    void keepImage(const ImageReception& reception);
    // The "GD 0" exchange of the cache check; the identification when the reply carried one.
    std::optional<qint32> askIdentification();

    struct RecordCache {
        qint32 identification = 0;
        QList<CachedRecord> records;
        bool has15mData = false;
        QString headerText;
        // The identification of an image that arrived whole but could not be decoded: it is not
        // fetched again until the instrument reports another one.
        std::optional<qint32> undecodable;
        bool arrivedUndecodable = false;
        int lastQueryFields = 0;
        // The size the instrument announced for the image being fetched; an image of another size missed
        // bytes.
        std::optional<qint32> announcedSize;
        // RSP_OK while the records held are the instrument's whole database; RSP_TIMEOUT when the image was
        // cut short, RSP_PROTOCOL when a line or an entry of it was damaged.
        qint32 shortfall = RSP_OK;
        // The records answer for the instrument's database without a check each (PinDatabaseCache); a new
        // image or an emptied cache ends it.
        bool pinned = false;
    };
    RecordCache mCache;

    std::shared_ptr<SerialPort> mPort;
    std::shared_ptr<Clock> mClock;

    qint32 mLanguage = LNG_ENGLISH;
    bool mFirmwareAvailable = false;
    bool mSimulation = false;
    bool mComSpy = false;
    bool mTrace = false;
    QString mTraceFileName;
    qint32 mComBaud = ConnectionDefaults::Baud;
    qint32 mComParity = ConnectionDefaults::Parity;
    qint32 mComDataBits = ConnectionDefaults::DataBits;
    qint32 mComStopBits = ConnectionDefaults::StopBits;
    qint32 mComTermination = ConnectionDefaults::Termination;
    qint32 mComInitializeTimeOut = ConnectionDefaults::InitializeTimeout;
    qint32 mResponseCode = 0;
    bool mSuccess = false;
    bool mBusyOpen = false;
    bool mBusyClose = false;
    bool mBusyOperation = false;
    bool mFirmwareV2 = false;
    qint32 mFirmwareError = FW_NONE;
    QString mDeviceName;
    QString mMinimumFirmware;

    QString mLastCommand;
    bool mLastWaitForOk = false;
    bool mLastRaiseEvents = false;
    bool mLastAddTermination = false;
};
