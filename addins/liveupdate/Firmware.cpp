#include "Firmware.h"

#include <QFile>
#include <QScopeGuard>
#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <exception>
#include <optional>

#include "LumoraVersion.h"
#include "SafeFileWriter.h"
#include "UpdateAnswer.h"

namespace {

// How often the wait wakes to look at the clock when nothing arrives.
constexpr int kWaitTickMs = 20;

struct Address {
    bool tls = false;
    QString host;
    quint16 port = 80;
    QByteArray authority;  // host as written in the address, with its port if any
    QByteArray path;
};

// "http://" or "https://" (exactly so), host, optional ":port", then the path from its "/"; anything
// else is taken as the host, so that a wrong address fails at connecting.
std::optional<Address> parseAddress(const QString& url, qint32 port) {
    if (url.isEmpty()) return std::nullopt;
    Address address;
    QString rest = url;
    if (rest.startsWith(QLatin1String("http://"))) {
        rest = rest.mid(7);
    } else if (rest.startsWith(QLatin1String("https://"))) {
        rest = rest.mid(8);
        address.tls = true;
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    const QString authority = rest.left(slash);
    address.authority = authority.toLatin1();
    address.path = rest.mid(slash).toLatin1();
    address.host = authority;
    address.port = port > 0 && port <= 65535 ? static_cast<quint16>(port) : (address.tls ? 443 : 80);

    // "host:port" and "[IPv6 address]:port"; a port that is no port leaves the whole text as the host.
    std::optional<QString> host;
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close > 0 && (close + 1 == authority.size() || authority[close + 1] == QLatin1Char(':'))) {
            host = authority.mid(1, close - 1);
            portText = authority.mid(close + 2);
        }
    } else if (authority.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        host = authority.left(colon);
        portText = authority.mid(colon + 1);
    }
    if (host && portText.isEmpty() && authority.startsWith(QLatin1Char('['))) {
        address.host = *host;
    } else if (host) {
        bool ok = false;
        const uint number = portText.toUInt(&ok);
        if (ok && number > 0 && number <= 65535) {
            address.host = *host;
            address.port = static_cast<quint16>(number);
        }
    }
    return address;
}

}  // namespace

Firmware::Firmware(QObject* parent) : Firmware(std::make_shared<SystemClock>(), parent) {}

Firmware::Firmware(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), mClock(std::move(clock)) {}

Firmware::~Firmware() { closeSocket(); }

QString Firmware::Version() { return QStringLiteral(LUMORA_VERSION); }

QVariant Firmware::CheckForUpdate(const QString& URL, const DeviceInfoStruct& DeviceInfo,
                                  bool& NewFirmwareAvailable, FirmwareInfoStruct& FirmwareInfo, qint32 Port,
                                  qint32 Timeout) {
    NewFirmwareAvailable = false;
    FirmwareInfo = {};
    try {
        // The values go in as they are; only blanks are encoded.
        QString address = URL + QStringLiteral("/default.asp?") + QStringLiteral("MOD=FRMW&") +
                          QStringLiteral("DV=") + DeviceInfo.DriverVersion + QStringLiteral("&") +
                          QStringLiteral("DL=") + DeviceInfo.DriverLanguageCode + QStringLiteral("&") +
                          QStringLiteral("LV=") + DeviceInfo.LongVersion + QStringLiteral("&") +
                          QStringLiteral("SV=") + DeviceInfo.ShortVersion + QStringLiteral("&") +
                          QStringLiteral("SN=") + DeviceInfo.SerialNumber + QStringLiteral("&") +
                          QStringLiteral("CN=") + DeviceInfo.CompanyName + QStringLiteral("&") +
                          QStringLiteral("MN=") + DeviceInfo.ManufacturerName;
        address.replace(QLatin1Char(' '), QLatin1String("%20"));

        QByteArray reply;
        if (!Download(address, {}, &reply, Port, Timeout)) return {};
        const UpdateAnswer answer = readUpdateAnswer(reply);
        // An error page or an empty reply is no news of firmware.
        if (!answer.valid) {
            emit Error(
                ERR_NOT_AN_ANSWER,
                QStringLiteral("The update server's reply is not an update answer: %1.").arg(answer.problem));
            return {};
        }
        switch (answer.code) {
            case 0:
                NewFirmwareAvailable = true;
                FirmwareInfo = answer.info;
                return true;
            case 1:
                return true;
            case 91:
                emit Error(ERR_INVALID_SYNTAX, QStringLiteral("Invalid syntax"));
                return {};
            case 92:
                emit Error(ERR_RECORDSET, QStringLiteral("Can't open recordset"));
                return {};
            default:
                emit Error(ERR_ASP, QStringLiteral("ASP Error"));
                return {};
        }
    } catch (const std::exception& e) {
        emit Error(ERR_UNEXPECTED, QString::fromLocal8Bit(e.what()));
        return {};
    }
}

bool Firmware::Download(const QString& URL, const QString& DestinationFile, QByteArray* OutputData,
                        qint32 Port, qint32 Timeout) {
    // An event handler may call in while a download waits; one transfer at a time.
    if (mBusy) {
        emit Error(ERR_BUSY, QStringLiteral("A download is already running."));
        return false;
    }
    mBusy = true;
    const auto release = qScopeGuard([this] {
        closeSocket();
        mBusy = false;
    });
    try {
        const std::optional<Address> address = parseAddress(URL, Port);
        if (!address) return false;
        mAuthority = address->authority;
        mPath = address->path;
        mReceived.clear();
        mHead = {};
        mHeadRead = false;
        mLastPercent = 0;
        mDone = false;
        mFailed = false;

        if (address->tls) {
#if QT_CONFIG(ssl)
            if (!QSslSocket::supportsSsl()) {
                fail(ERR_TLS,
                     QStringLiteral("Secure connections (https) are not available on this computer: no TLS "
                                    "library was found."));
                return false;
            }
            auto socket = std::make_unique<QSslSocket>();
            connect(socket.get(), &QSslSocket::encrypted, this, &Firmware::onConnected);
            mSocket = std::move(socket);
#else
            fail(ERR_TLS, QStringLiteral("Secure connections (https) are not available in this build."));
            return false;
#endif
        } else {
            mSocket = std::make_unique<QTcpSocket>();
            connect(mSocket.get(), &QTcpSocket::connected, this, &Firmware::onConnected);
        }
        connect(mSocket.get(), &QTcpSocket::readyRead, this, &Firmware::onData);
        connect(mSocket.get(), &QTcpSocket::disconnected, this, &Firmware::onClosed);
        connect(mSocket.get(), &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { onSocketError(error); });
        mSocket->abort();
#if QT_CONFIG(ssl)
        if (address->tls)
            static_cast<QSslSocket*>(mSocket.get())->connectToHostEncrypted(address->host, address->port);
        else
#endif
            mSocket->connectToHost(address->host, address->port);

        if (!mFailed) {
            // Every arrival restarts the clock: the time-out limits silence, not the whole transfer.
            mLastActivity = mClock->elapsedMs();
            while (!mDone && !mFailed && mClock->elapsedMs() - mLastActivity <= qint64(Timeout) * 1000)
                mClock->sleepMs(kWaitTickMs);
        }
        if (!mDone || mFailed) return false;
        QByteArray body;
        if (!bodyOfReply(body)) return false;
        if (DestinationFile.isEmpty()) {
            if (OutputData) *OutputData = body;
            return true;
        }
        if (!saveBody(DestinationFile, body)) return false;
        emit DownloadProgress(100);
        return true;
    } catch (const std::exception& e) {
        fail(ERR_UNEXPECTED, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void Firmware::onConnected() {
    if (!mSocket) return;
    const QByteArray request = "GET " + mPath + " HTTP/1.1\r\n" + "Host: " + mAuthority + "\r\n" +
                               "Accept: */*\r\n" + "Connection: Close\r\n" + "\r\n";
    mSocket->write(request);
}

void Firmware::onData() {
    if (!mSocket || mDone || mFailed) return;
    mLastActivity = mClock->elapsedMs();
    takeData(mSocket->readAll());
}

void Firmware::takeData(const QByteArray& chunk) {
    if (chunk.isEmpty()) return;
    mReceived += chunk;
    if (mReceived.size() > kMaxReplyBytes) {
        fail(ERR_TOO_LARGE, QStringLiteral("The reply is larger than %1 MiB.").arg(kMaxReplyBytes >> 20));
        return;
    }
    if (!mHeadRead) {
        switch (HttpReply::parseHead(mReceived, mHead)) {
            case HttpReply::Parse::Incomplete:
                break;
            case HttpReply::Parse::Invalid:
                fail(ERR_BAD_REPLY, QStringLiteral("The server's reply is not an HTTP reply."));
                return;
            case HttpReply::Parse::Complete:
                mHeadRead = true;
                // An error page must not pass for the file or the answer asked for.
                if (mHead.status < 200 || mHead.status > 299) {
                    fail(ERR_HTTP_STATUS, QStringLiteral("The server answered \"%1\".")
                                              .arg(QString::fromLatin1(mHead.statusLine)));
                    return;
                }
                if (mHead.unsupportedCoding) {
                    fail(ERR_BAD_REPLY,
                         QStringLiteral("The reply uses a transfer coding this client cannot read."));
                    return;
                }
                if (mHead.contentLength && *mHead.contentLength > kMaxReplyBytes) {
                    fail(ERR_TOO_LARGE,
                         QStringLiteral("The reply is larger than %1 MiB.").arg(kMaxReplyBytes >> 20));
                    return;
                }
                break;
        }
    }
    // Progress counts the headers too; a length of 0 gives none.
    if (mHeadRead && mHead.contentLength && *mHead.contentLength > 0) {
        const qint64 percent = qint64(mReceived.size()) * 100 / *mHead.contentLength;
        if (percent % 5 == 0 && percent != mLastPercent && percent < 100) {
            mLastPercent = static_cast<qint16>(percent);
            emit DownloadProgress(mLastPercent);
        }
    }
    // A complete reply ends the wait even if the server keeps the connection open.
    if (mHeadRead && !mFailed && replyComplete()) mDone = true;
}

bool Firmware::replyComplete() const {
    if (mHead.status == 204) return true;
    const QByteArrayView rest = QByteArrayView(mReceived).sliced(mHead.length);
    if (mHead.chunked) {
        // Every complete chunked body ends with an empty line; decoding is only tried then.
        if (!rest.endsWith("\r\n\r\n") && rest != "0\r\n\r\n") return false;
        QByteArray body;
        return HttpReply::decodeChunked(rest, body) == HttpReply::Parse::Complete;
    }
    if (mHead.contentLength) return rest.size() >= *mHead.contentLength;
    return false;
}

void Firmware::onClosed() {
    if (!mSocket || mDone || mFailed) return;
    takeData(mSocket->readAll());
    if (!mFailed) mDone = true;
}

void Firmware::onSocketError(int error) {
    // The server closing the connection is how a reply ends, not a failure.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    if (mDone || mFailed || !mSocket) return;
    fail(error, mSocket->errorString());
}

void Firmware::fail(qint32 number, const QString& description) {
    mFailed = true;
    emit Error(number, description);
}

bool Firmware::bodyOfReply(QByteArray& body) {
    if (!mHeadRead) {
        fail(ERR_BAD_REPLY, mReceived.isEmpty()
                                ? QStringLiteral("The server closed the connection without a reply.")
                                : QStringLiteral("The server's reply ended within its headers."));
        return false;
    }
    const QByteArrayView rest = QByteArrayView(mReceived).sliced(mHead.length);
    if (mHead.chunked) {
        switch (HttpReply::decodeChunked(rest, body)) {
            case HttpReply::Parse::Complete:
                return true;
            case HttpReply::Parse::Incomplete:
                fail(ERR_BAD_REPLY, QStringLiteral("The reply ended before its last chunk."));
                return false;
            case HttpReply::Parse::Invalid:
                fail(ERR_BAD_REPLY, QStringLiteral("The reply's chunked body is damaged."));
                return false;
        }
    }
    if (mHead.contentLength) {
        if (rest.size() < *mHead.contentLength) {
            fail(ERR_BAD_REPLY, QStringLiteral("The reply ended after %1 of %2 bytes.")
                                    .arg(rest.size())
                                    .arg(*mHead.contentLength));
            return false;
        }
        body = rest.first(*mHead.contentLength).toByteArray();
        return true;
    }
    body = rest.toByteArray();
    return true;
}

bool Firmware::saveBody(const QString& fileName, const QByteArray& body) {
    // A read-only file is replaced all the same; a failed write leaves the old file as it was.
    if (QFile::exists(fileName))
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner);
    QString error;
    if (!SafeFileWriter::writeWhole(fileName, body, error)) {
        fail(ERR_FILE, QStringLiteral("Cannot write \"%1\": %2").arg(fileName, error));
        return false;
    }
    return true;
}

void Firmware::closeSocket() {
    if (!mSocket) return;
    mSocket->disconnect(this);
    mSocket->abort();
    mSocket.reset();
}
