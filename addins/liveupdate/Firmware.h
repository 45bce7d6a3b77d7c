#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

#include "Clock.h"
#include "DeviceInfoStruct.h"
#include "FirmwareInfoStruct.h"
#include "Language.h"
#include "lumoraupdate_export.h"

class ContentDecoder;
class DownloadTarget;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the maker's update server whether newer firmware exists for an instrument, and downloads files
// from it: one GET per operation (redirects followed), on the caller's thread (waits let pending events
// run). A file is put in place only once it is known to be whole.
class LUMORAUPDATE_EXPORT Firmware : public QObject {
    Q_OBJECT

public:
    // Error numbers of this object: the object error base plus a code. Failures of the connection carry
    // the socket's numbers (QAbstractSocket::SocketError).
    static constexpr qint32 kObjectErrorBase = -2147221504;  // 0x80040000
    enum ErrorNumber : qint32 {
        ERR_INVALID_SYNTAX = kObjectErrorBase + 91,
        ERR_RECORDSET = kObjectErrorBase + 92,
        ERR_ASP = kObjectErrorBase + 99,
        ERR_HTTP_STATUS = kObjectErrorBase + 100,  // the server answered, but not with the whole file
        ERR_BAD_REPLY = kObjectErrorBase + 101,    // no HTTP reply, or one that ended early
        ERR_TOO_LARGE = kObjectErrorBase + 102,
        ERR_TLS = kObjectErrorBase + 103,
        ERR_FILE = kObjectErrorBase + 104,
        ERR_BUSY = kObjectErrorBase + 105,
        ERR_UNEXPECTED = kObjectErrorBase + 106,
        ERR_NOT_AN_ANSWER = kObjectErrorBase + 107,  // a reply body without the answer's code or keys
        ERR_ADDRESS = kObjectErrorBase + 108,        // an address or proxy address that cannot be used
    };
    // The largest reply accepted; firmware files are far smaller.
    static constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    // How the last operation ended when it ended in silence.
    enum class Silence { None, NoReply, Stalled };

    explicit Firmware(QObject* parent = nullptr);
    // Waits and time-outs on the given clock instead of the real one (tests).
    explicit Firmware(std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~Firmware() override;

    // The version of the update client, the tool set's.
    static QString Version();

    void setDefaultRemoteFile(const QString& file) { mDefaultRemoteFile = file; }
    QString DefaultRemoteFile() const { return mDefaultRemoteFile; }

    // The language of the messages (a language base); English unless set.
    void setLanguage(qint32 language) { mLanguage = language; }
    // The proxy every request goes through ("http://[USER:PASSWORD@]HOST[:PORT]"); empty for the
    // environment's (http_proxy, https_proxy, no_proxy) or else the system's. False, with nothing changed,
    // for an address that cannot be used (see ProxyProblem).
    bool setProxy(const QString& proxy);

    // Why an address cannot be fetched, in the language given; empty when it can. A service's address (the
    // `URL` of CheckForUpdate) needs no path.
    static QString AddressProblem(const QString& url, qint32 language = LNG_ENGLISH,
                                  bool serviceAddress = false);
    static QString ProxyProblem(const QString& proxy, qint32 language = LNG_ENGLISH);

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

    // Whether the last operation ended in silence, and how that reads ("no reply within 30 s", or
    // "stalled after N bytes of its reply"); empty when it did not.
    Silence LastSilence() const { return mSilence; }
    QString SilenceText() const;

signals:
    void DownloadProgress(qint16 Percent);
    void Error(qint32 Number, const QString& Description);
    // Body bytes as they arrive, against the announced length (-1 when the server did not say it).
    void BytesReceived(qint64 Received, qint64 Total);

private:
    struct Transfer;
    QNetworkReply* request(const QUrl& url, bool forcedHost);
    void onMetaData();
    void onData();
    void onFinished();
    bool followRedirect();
    bool finish(const QString& destination, QByteArray* output);
    void failReply(qint32 number, const QString& description);
    void fail(qint32 number, const QString& description);
    QString text(int number) const;
    template <typename... Args>
    QString text(int number, const Args&... args) const;
    void closeReply();

    QString mDefaultRemoteFile = QStringLiteral("default.asp");
    qint32 mLanguage = LNG_ENGLISH;
    QString mProxy;
    std::shared_ptr<Clock> mClock;
    std::unique_ptr<QNetworkAccessManager> mManager;
    std::unique_ptr<Transfer> mTransfer;
    Silence mSilence = Silence::None;
    qint32 mSilenceSeconds = 0;
    qint64 mSilenceBytes = 0;
    bool mBusy = false;
};
