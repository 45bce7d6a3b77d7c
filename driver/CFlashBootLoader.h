#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "Clock.h"
#include "DownloadOutcome.h"
#include "FirmwareFileProblem.h"
#include "FirmwareImage.h"
#include "LoaderTypes.h"
#include "SerialPort.h"
#include "hrv2100_export.h"

struct BlockProtocol;
class FirmwareFileDialog;
class QFile;

// Writes new firmware through the instrument's boot loader over the driver's open port, and reads, checks and
// converts firmware files. The driver keeps owning the port; the loader borrows it.
class HRV2100_EXPORT CFlashBootLoader : public QObject {
    Q_OBJECT

public:
    CFlashBootLoader(std::shared_ptr<SerialPort> port, std::shared_ptr<Clock> clock, qint32 language,
                     QObject* parent = nullptr);
    ~CFlashBootLoader() override;

    bool DisableHighSpeedDownload() const { return mDisableHighSpeedDownload; }
    void setDisableHighSpeedDownload(bool on) { mDisableHighSpeedDownload = on; }
    qint32 DownloadError() const { return mDownloadError; }
    bool UseFBL1() const { return mUseFBL1; }
    void setUseFBL1(bool on) { mUseFBL1 = on; }
    bool Trace() const { return mTrace; }
    void setTrace(bool on) { mTrace = on; }
    QString TraceFileName() const { return mTraceFileName; }
    void setTraceFileName(const QString& fileName) { mTraceFileName = fileName; }

    // The whole update: check the file, reach the boot loader, erase, write, verify, start. True on success.
    bool Download(const QString& FileName);
    QString GetDownloadErrorText(qint32 enmDownloadError) const;
    void GetFileInformation(const QString& FileName, bool& FileIsValid, qint32& FileType, qint32& FileSize,
                            QDateTime& FileDate, QString& Application, float& Version);
    // Why the file of the last GetFileInformation is not valid; none when it is.
    FirmwareFileProblem FileProblem() const { return mFileProblem; }
    // The same for callers that hold only variants; the outputs become bool, int, int, date, string, float.
    void GetFileInformation_VBScript(const QVariant& FileName, QVariant& FileIsValid, QVariant& FileType,
                                     QVariant& FileSize, QVariant& FileDate, QVariant& Application,
                                     QVariant& Version);
    // The boot loader's version text, asked of the instrument.
    QString GetVersion();
    // Writes the binary file (same name, ".fwb") for a valid S-record file.
    bool ConvertToBinaryFile(const QString& FirmwareHexFile);
    // The file dialog's choice; empty when cancelled or when the host installed no dialog.
    QString SelectFirmwareFile(const QString& DialogTitle = {}, const QString& StartFolder = {});
    QString ToHex2(quint8 bytDataByte) const;
    // One S2 record line for the first 16 characters of `strData` (codes 0 to 255) at `lngAdr`; empty when
    // there are fewer than 16 or a code does not fit a byte.
    QString MakeSRECString1(qint32 lngAdr, const QString& strData) const;

    // Installed by a windowed host; the library itself shows no windows.
    void setFileDialog(std::shared_ptr<FirmwareFileDialog> dialog);

    SerialPort& port() const { return *mPort; }
    bool highSpeed() const { return mHighSpeed; }
    // What the last Download left in the instrument, and why it failed.
    const DownloadOutcome& lastOutcome() const { return mOutcome; }
    // Asks a running Download to stop at the next safe point: between blocks, never inside one. Safe to call
    // from an event handler while Download waits.
    void cancel() { mCancelRequested = true; }

signals:
    void DownloadStatus(qint32 Status, qint16 Progress, qint32 Error);
    void Error(qint32 ErrorNumber, const QString& ErrorDescription, const QString& ErrorFunction);
    void TraceSend(const QString& data);
    void TraceReceive(const QString& data);
    // Once a wait has lasted a few seconds: what the loader waits for, and for how long at most.
    void Waiting(const QString& what);

private:
    struct InitResult {
        bool ok = false;
        int generation = 0;
    };

    // Runs `work`; a failure becomes the Error event. False when it failed.
    bool guarded(const char* operation, const std::function<void()>& work);
    QString text(int number) const;
    bool loadFile(const QString& fileName, qint32 type);
    bool loadFile(QFile& file, qint32 type);
    // Opens the file once, checks its kind and loads it; the image stays loaded for the caller.
    bool inspectFile(const QString& fileName, qint32& type, qint32& size, QDateTime& date,
                     QString& application, float& version);

    // The boot-loader dialogue.
    QByteArray transaction(const QByteArray& command, bool appendCr, bool awaitResponse, int timeoutMs);
    void pause(int ms);
    void setHighSpeed(bool on);
    void displayLine(const QByteArray& text, int line, bool clearFirst);
    int probe();
    void enterBootMonitor();
    int bootLoaderVersion(QByteArray* reply = nullptr);
    InitResult initialise();
    void status(qint32 status, int progress);
    void fail(qint32 error);
    // The first cause of a failure is the one told.
    void problem(const QString& text);
    bool cancelPoint();
    bool lateComplaint(const char* pass);
    bool confirmStart(const QByteArray& response, const char* refusal);
    void downloadImage(const QString& fileName);
    bool downloadGeneration2();
    bool eraseGeneration2();
    bool checkFlash(int pass);
    bool downloadGeneration1();
    bool eraseGeneration1Once();
    bool setAddress(qint32 address);
    void sendBlock(const BlockProtocol& protocol, qint32 address);
    bool writePass(const BlockProtocol& protocol, qint32 address, qint32 length, bool silent);
    void waitForPrompt();
    void logSend(const QString& data);
    void logReceive(const QString& data);

    std::shared_ptr<SerialPort> mPort;
    std::shared_ptr<Clock> mClock;
    std::shared_ptr<FirmwareFileDialog> mFileDialog;
    qint32 mLanguage;

    bool mDisableHighSpeedDownload = false;
    bool mUseFBL1 = false;
    bool mTrace = false;
    QString mTraceFileName;
    qint32 mDownloadError = DLES_NO_ERROR;
    bool mHighSpeed = false;
    QString mSavedSettings;
    FirmwareImage mImage;
    FirmwareFileProblem mFileProblem;
    qint32 mImageEnd = 0;  // one past the highest used address of the image being written
    DownloadOutcome mOutcome;
    QString mLastErrorText;
    bool mCancelRequested = false;
    QString mWaitingFor;  // what the current long wait is for; empty for short ones
};
