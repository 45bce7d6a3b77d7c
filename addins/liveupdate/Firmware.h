#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "Clock.h"
#include "DeviceInfoStruct.h"
#include "FirmwareInfoStruct.h"
#include "HttpReply.h"
#include "lumoraupdate_export.h"

class QTcpSocket;

// Asks the maker's update server whether newer firmware exists for an instrument, and downloads files
// from it: one GET per operation over a socket of its own, the whole reply collected in memory, on the
// caller's thread (waits let pending events run).
class LUMORAUPDATE_EXPORT Firmware : public QObject {
    Q_OBJECT

public:
    // Error numbers of this object: the object error base plus a code.
    static constexpr qint32 kObjectErrorBase = -2147221504;  // 0x80040000
    enum ErrorNumber : qint32 {
        ERR_INVALID_SYNTAX = kObjectErrorBase + 91,
        ERR_RECORDSET = kObjectErrorBase + 92,
        ERR_ASP = kObjectErrorBase + 99,
        ERR_HTTP_STATUS = kObjectErrorBase + 100,  // the server answered, but not with success
        ERR_BAD_REPLY = kObjectErrorBase + 101,    // no HTTP reply, or one that ended early
        ERR_TOO_LARGE = kObjectErrorBase + 102,
        ERR_TLS = kObjectErrorBase + 103,
        ERR_FILE = kObjectErrorBase + 104,
        ERR_BUSY = kObjectErrorBase + 105,
        ERR_UNEXPECTED = kObjectErrorBase + 106,
        ERR_NOT_AN_ANSWER = kObjectErrorBase + 107,  // a reply body without the answer's code or keys
    };
    // The largest reply accepted; firmware files are far smaller.
    static constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;

    explicit Firmware(QObject* parent = nullptr);
    // Waits and time-outs on the given clock instead of the real one (tests).
    explicit Firmware(std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~Firmware() override;

    // The version of the update client, the tool set's.
    static QString Version();

    void setDefaultRemoteFile(const QString& file) { mDefaultRemoteFile = file; }
    QString DefaultRemoteFile() const { return mDefaultRemoteFile; }

    // `URL` is the service's base address without a trailing "/". True when the server gave a definite
    // answer, an invalid variant otherwise. `Port` 0 means the address's own port, else 80 (443 for
    // https); `Timeout` is the longest silence in seconds.
    QVariant CheckForUpdate(const QString& URL, const DeviceInfoStruct& DeviceInfo,
                            bool& NewFirmwareAvailable, FirmwareInfoStruct& FirmwareInfo, qint32 Port = 0,
                            qint32 Timeout = 30);
    // Fetches `URL` ("http://" or "https://", host, path). With `DestinationFile` the body goes into that
    // file, else into `OutputData`. True when a complete reply was received and delivered; a silence
    // longer than `Timeout` seconds gives false without an Error.
    bool Download(const QString& URL, const QString& DestinationFile = {}, QByteArray* OutputData = nullptr,
                  qint32 Port = 0, qint32 Timeout = 30);

signals:
    void DownloadProgress(qint16 Percent);
    void Error(qint32 Number, const QString& Description);

private:
    void onConnected();
    void onData();
    void onClosed();
    void onSocketError(int error);
    void takeData(const QByteArray& chunk);
    bool replyComplete() const;
    void closeSocket();
    void fail(qint32 number, const QString& description);
    bool bodyOfReply(QByteArray& body);
    bool saveBody(const QString& fileName, const QByteArray& body);

    QString mDefaultRemoteFile = QStringLiteral("default.asp");
    std::unique_ptr<QTcpSocket> mSocket;
    QByteArray mAuthority;
    QByteArray mPath;
    QByteArray mReceived;
    HttpReply::Head mHead;
    bool mHeadRead = false;
    qint16 mLastPercent = 0;
    std::shared_ptr<Clock> mClock;
    qint64 mLastActivity = 0;  // the clock's time of the last arrival
    bool mDone = false;
    bool mFailed = false;
    bool mBusy = false;
};
