/*
 * Runs one blocking HTTP or HTTPS download, and an update check built on it. Download checks the
 * address and opens a DownloadTarget when a file is named. It then makes a fresh network manager,
 * issues the request, and waits on the clock until the reply handlers set the Transfer's finished
 * or failed flag, or until silence outlasts Timeout. onMetaData judges status and headers, onData
 * decodes, stores and counts the body, onFinished follows redirects with a new request on the same
 * Transfer, and finish decides whether the result is whole and commits it. fail emits Error and
 * marks the Transfer failed, which ends the wait.
 */
#include "Firmware.h"

#include <QAbstractSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSslSocket>
#include <exception>

#include "ContentDecoder.h"
#include "DownloadTarget.h"
#include "FStr.h"
#include "LumoraVersion.h"
#include "ProxyFactory.h"
#include "UpdateAddress.h"
#include "UpdateAnswer.h"
#include "UpdateTexts.h"

namespace {

// How often the wait wakes to look at the clock when nothing arrives.
constexpr int kWaitTickMs = 20;

// The network library's failures as this object reports them: the number of its Error event and the text
// that says in the user's language what happened (the library's own reason follows it).
struct NetworkFailure {
    QNetworkReply::NetworkError error;
    qint32 number;
    int text;
};
// networkFailure looks up this table for a reply that ended with a network error. Several library
// errors share one number, and some use this class's own ERR_ numbers instead of a socket error.
constexpr NetworkFailure kNetworkFailures[] = {
    {QNetworkReply::ConnectionRefusedError, QAbstractSocket::ConnectionRefusedError, 140},
    {QNetworkReply::RemoteHostClosedError, Firmware::ERR_BAD_REPLY, 141},
    {QNetworkReply::HostNotFoundError, QAbstractSocket::HostNotFoundError, 142},
    {QNetworkReply::TimeoutError, QAbstractSocket::SocketTimeoutError, 143},
    {QNetworkReply::SslHandshakeFailedError, QAbstractSocket::SslHandshakeFailedError, 144},
    {QNetworkReply::TemporaryNetworkFailureError, QAbstractSocket::NetworkError, 145},
    {QNetworkReply::NetworkSessionFailedError, QAbstractSocket::NetworkError, 145},
    {QNetworkReply::ProxyConnectionRefusedError, QAbstractSocket::ProxyConnectionRefusedError, 146},
    {QNetworkReply::ProxyConnectionClosedError, QAbstractSocket::ProxyConnectionClosedError, 147},
    {QNetworkReply::ProxyNotFoundError, QAbstractSocket::ProxyNotFoundError, 148},
    {QNetworkReply::ProxyTimeoutError, QAbstractSocket::ProxyConnectionTimeoutError, 149},
    {QNetworkReply::ProxyAuthenticationRequiredError, QAbstractSocket::ProxyAuthenticationRequiredError, 150},
    {QNetworkReply::AuthenticationRequiredError, Firmware::ERR_HTTP_STATUS, 151},
    {QNetworkReply::ProtocolFailure, Firmware::ERR_BAD_REPLY, 101},
    {QNetworkReply::ProtocolInvalidOperationError, Firmware::ERR_BAD_REPLY, 101},
};
// What networkFailure returns for an error not in the table.
constexpr NetworkFailure kOtherFailure{QNetworkReply::UnknownNetworkError, QAbstractSocket::NetworkError,
                                       152};

const NetworkFailure& networkFailure(QNetworkReply::NetworkError error) {
    for (const NetworkFailure& failure : kNetworkFailures)
        if (failure.error == error) return failure;
    return kOtherFailure;
}

// Only these statuses are followed. Another 3xx, such as 300 or 304, ends the transfer, and finish
// then fails it as a status outside 2xx.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// One download: the reply being read and what is known of it.
struct Firmware::Transfer {
    QPointer<QNetworkReply> reply;
    QUrl url;
    // Redirects followed so far, checked against kMaxRedirects and kept across newReply.
    int redirects = 0;
    // Clock reading in ms at the last sign of life; the wait in Download compares it with Timeout.
    qint64 lastActivity = 0;
    bool finished = false;
    bool failed = false;
    // Of the reply now being read.
    bool headSeen = false;
    int status = 0;
    QString statusLine;
    bool accepted = false;  // a body worth keeping (not a redirect's or an error page's)
    // Empty when the header is missing, not a number or negative, and whenever the body is
    // chunked.
    std::optional<qint64> contentLength;
    bool chunked = false;
    std::unique_ptr<ContentDecoder> decoder;
    qint64 rawBytes = 0;  // of the body as sent, before any content coding is undone
    qint64 bodyBytes = 0;
    qint16 lastPercent = 0;
    // Where the body goes.
    bool keepInMemory = false;
    QByteArray memory;
    std::unique_ptr<DownloadTarget> target;

    // Clears the state of one reply before a redirect's request. redirects, memory and target are
    // kept, and nothing from the redirect's body was stored, since that body was never accepted.
    void newReply() {
        headSeen = false;
        status = 0;
        statusLine.clear();
        accepted = false;
        contentLength.reset();
        chunked = false;
        decoder.reset();
        rawBytes = bodyBytes = 0;
        lastPercent = 0;
    }
};

Firmware::Firmware(QObject* parent) : Firmware(std::make_shared<SystemClock>(), parent) {}

Firmware::Firmware(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), mClock(std::move(clock)) {}

Firmware::~Firmware() {
    closeReply();
    mTransfer.reset();
    mManager.reset();
}

QString Firmware::Version() { return QStringLiteral(LUMORA_VERSION); }

QString Firmware::text(int number) const { return FStr(updateTexts(), mLanguage, number); }

template <typename... Args>
QString Firmware::text(int number, const Args&... args) const {
    return FStr(updateTexts(), mLanguage, number, args...);
}

bool Firmware::setProxy(const QString& proxy) {
    // A refused proxy leaves the earlier one in place.
    if (!ProxyProblem(proxy, mLanguage).isEmpty()) return false;
    mProxy = proxy.trimmed();
    return true;
}

// Empty when the address parses in the form asked for; otherwise a message naming the address and
// the parser's reason.
QString Firmware::AddressProblem(const QString& url, qint32 language, bool serviceAddress) {
    const UpdateAddress address = UpdateAddress::parse(
        url, 0, serviceAddress ? UpdateAddress::Form::Service : UpdateAddress::Form::File);
    if (address.problem == UpdateAddress::Problem::None) return {};
    return FStr(updateTexts(), language, 117, url, address.problemText(language));
}

QString Firmware::ProxyProblem(const QString& proxy, qint32 language) {
    // A blank value means no proxy, and an address ProxyFactory accepts is fine; only a refused
    // address is parsed again for a reason.
    if (proxy.trimmed().isEmpty() || ProxyFactory::fromAddress(proxy)) return {};
    const UpdateAddress address = UpdateAddress::parse(proxy, 0, UpdateAddress::Form::Proxy);
    // A proxy is spoken to in plain http.
    const bool plainOnly =
        address.problem == UpdateAddress::Problem::None || address.problem == UpdateAddress::Problem::NotHttp;
    // An address that parses, or fails only for not being http, gets the fixed plain-http message,
    // since the parser found nothing else wrong with it.
    return FStr(updateTexts(), language, 118, proxy,
                plainOnly ? FStr(updateTexts(), language, 134) : address.problemText(language));
}

// Describes the last Download that gave up for silence: either no reply at all, or a stall after
// the head. It gives the seconds waited and, for a stall, the raw bytes received by then.
QString Firmware::SilenceText() const {
    switch (mSilence) {
        case Silence::None:
            return {};
        case Silence::NoReply:
            return text(120, mSilenceSeconds);
        case Silence::Stalled:
            return text(121, mSilenceSeconds, mSilenceBytes);
    }
    return {};
}

QVariant Firmware::CheckForUpdate(const QString& URL, const DeviceInfoStruct& DeviceInfo,
                                  bool& NewFirmwareAvailable, FirmwareInfoStruct& FirmwareInfo, qint32 Port,
                                  qint32 Timeout) {
    // The outputs are reset first, so a failure leaves no stale answer. The QVariant returned is
    // true for a valid answer and invalid otherwise.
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
        // With no destination file, the body is collected in memory into reply.
        if (!Download(address, {}, &reply, Port, Timeout)) return {};
        const UpdateAnswer answer = readUpdateAnswer(reply);
        // An error page or an empty reply is no news of firmware.
        if (!answer.valid) {
            emit Error(
                ERR_NOT_AN_ANSWER,
                QStringLiteral("The update server's reply is not an update answer: %1.").arg(answer.problem));
            return {};
        }
        // Code 0 carries the new firmware's details, and 1 is a valid answer with no new firmware.
        // 91, 92 and any other code are reported through Error.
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
        emit Error(ERR_BUSY, text(108));
        return false;
    }
    mBusy = true;
    mSilence = Silence::None;
    // The guard runs on every return, including those from the catch. It closes the reply and
    // drops the transfer and manager, so the next call starts afresh with mBusy cleared.
    const auto release = qScopeGuard([this] {
        closeReply();
        mTransfer.reset();
        mManager.reset();
        mBusy = false;
    });
    try {
        const UpdateAddress address = UpdateAddress::parse(URL, Port);
        // An empty address or one without a path fails quietly, with no Error event.
        if (address.problem == UpdateAddress::Problem::Empty ||
            address.problem == UpdateAddress::Problem::NoPath)
            return false;
        if (address.problem != UpdateAddress::Problem::None) {
            fail(ERR_ADDRESS, text(117, URL, address.problemText(mLanguage)));
            return false;
        }
        if (address.secure() && !QSslSocket::supportsSsl()) {
            fail(ERR_TLS, text(106));
            return false;
        }
        mTransfer = std::make_unique<Transfer>();
        Transfer& t = *mTransfer;
        // The body is kept in memory only when no file is named and the caller gave OutputData.
        // With neither, the body is read, counted and dropped.
        t.keepInMemory = DestinationFile.isEmpty() && OutputData;
        if (!DestinationFile.isEmpty()) {
            t.target = std::make_unique<DownloadTarget>(DestinationFile);
            // The file is opened before any network traffic, so an unwritable destination fails
            // without contacting the server.
            if (!t.target->open()) {
                fail(ERR_FILE, text(107, DestinationFile, t.target->errorString()));
                return false;
            }
        }
        // A manager of its own per download: nothing of an earlier one (a connection, its TLS settings, a
        // proxy) carries over.
        mManager = std::make_unique<QNetworkAccessManager>();
        // Redirects are left to onFinished and followRedirect, which apply their own limits.
        mManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        mManager->setProxyFactory(
            new ProxyFactory(mProxy.isEmpty() ? std::nullopt : ProxyFactory::fromAddress(mProxy)));

        // A port from the argument is a way to reach the host, not part of its name.
        const bool portFromArgument = UpdateAddress::parse(URL).url.port() < 0 && address.url.port() >= 0;
        t.url = address.url;
        t.reply = request(t.url, portFromArgument);
        // Every arrival restarts the clock: the time-out limits silence, not the whole transfer.
        t.lastActivity = mClock->elapsedMs();
        while (!t.finished && !t.failed) {
            // Timeout is in seconds. Once it passes without activity, Download gives up with no
            // Error event and leaves the silence for SilenceText: NoReply before any head, Stalled
            // after one, together with the raw bytes received so far.
            if (mClock->elapsedMs() - t.lastActivity > qint64(Timeout) * 1000) {
                mSilence = t.headSeen ? Silence::Stalled : Silence::NoReply;
                mSilenceSeconds = Timeout;
                mSilenceBytes = t.rawBytes;
                return false;
            }
            mClock->sleepMs(kWaitTickMs);
        }
        return !t.failed && finish(DestinationFile, OutputData);
    } catch (const std::exception& e) {
        fail(ERR_UNEXPECTED, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

QNetworkReply* Firmware::request(const QUrl& url, bool forcedHost) {
    QNetworkRequest request(url);
    if (forcedHost) {
        const QString host = url.host(QUrl::FullyEncoded);
        request.setRawHeader(
            "Host", host.contains(QLatin1Char(':')) ? ('[' + host.toLatin1() + ']') : host.toLatin1());
    }
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Connection", "Close");
    // Named here, so that the network library leaves the coded body to us: its own decoding misses a body
    // cut short.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    request.setRawHeader("User-Agent", "Lumora-Tools/" LUMORA_VERSION);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = mManager->get(request);
    connect(reply, &QNetworkReply::metaDataChanged, this, &Firmware::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &Firmware::onData);
    connect(reply, &QNetworkReply::finished, this, &Firmware::onFinished);
    connect(reply, &QNetworkReply::encrypted, this, [this] {
        if (mTransfer) mTransfer->lastActivity = mClock->elapsedMs();
    });
    return reply;
}

void Firmware::onMetaData() {
    // Only the first head of each reply is judged, and a reply that has already failed is ignored.
    if (!mTransfer || !mTransfer->reply || mTransfer->failed || mTransfer->headSeen) return;
    Transfer& t = *mTransfer;
    QNetworkReply& reply = *t.reply;
    t.lastActivity = mClock->elapsedMs();
    t.headSeen = true;
    t.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // The line is rebuilt from the status code and reason, naming HTTP/1.1, for the messages that
    // quote it.
    t.statusLine = QStringLiteral("HTTP/1.1 %1").arg(t.status) +
                   (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
    // A redirect is followed or refused once it is complete; its body is no concern. A proxy's login
    // request is the proxy's failure, not the server's.
    if ((t.status >= 300 && t.status < 400) || t.status == 407) return;
    // An error page must not pass for the file or the answer asked for, nor an empty or partial reply.
    if (t.status < 200 || t.status >= 300) {
        failReply(ERR_HTTP_STATUS, text(100, t.statusLine));
        return;
    }
    if (t.status == 204 || t.status == 205 || t.status == 206) {
        failReply(ERR_HTTP_STATUS, text(112, t.statusLine));
        return;
    }
    if (reply.hasRawHeader("Content-Length")) {
        bool ok = false;
        const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
        // A value that is not a number, or is negative, is ignored as if no length had been sent.
        if (ok && length >= 0) t.contentLength = length;
    }
    t.chunked = reply.rawHeader("Transfer-Encoding").toLower().contains("chunked");
    // A chunked body's Content-Length is dropped, so the shortfall check in finish and the
    // progress percentage are both skipped for it.
    if (t.chunked) t.contentLength.reset();
    if (t.contentLength && *t.contentLength > kMaxReplyBytes) {
        failReply(ERR_TOO_LARGE, text(105, kMaxReplyBytes >> 20));
        return;
    }
    const QByteArray coding = reply.rawHeader("Content-Encoding");
    const ContentDecoder::Coding kind = ContentDecoder::codingOf(coding);
    if (kind == ContentDecoder::Coding::Unsupported) {
        failReply(ERR_BAD_REPLY, text(109, QString::fromLatin1(coding)));
        return;
    }
    // This is the only place a reply becomes accepted, so onData keeps just the bodies of 2xx
    // replies other than 204, 205 and 206 that passed the length and coding checks.
    t.decoder = std::make_unique<ContentDecoder>(kind);
    t.accepted = true;
}

void Firmware::onData() {
    if (!mTransfer || !mTransfer->reply || mTransfer->failed) return;
    Transfer& t = *mTransfer;
    t.lastActivity = mClock->elapsedMs();
    // The data are read even when they are not kept, and they count as activity either way.
    const QByteArray chunk = t.reply->readAll();
    if (!t.accepted || chunk.isEmpty()) return;
    t.rawBytes += chunk.size();
    QByteArray body;
    if (!t.decoder->feed(chunk, body)) {
        failReply(ERR_BAD_REPLY, text(110, t.decoder->errorString()));
        return;
    }
    t.bodyBytes += body.size();
    // Both the size as sent and the decoded size are limited, so a small coded body cannot expand
    // past the limit.
    if (t.rawBytes > kMaxReplyBytes || t.bodyBytes > kMaxReplyBytes) {
        failReply(ERR_TOO_LARGE, text(105, kMaxReplyBytes >> 20));
        return;
    }
    if (t.target && !t.target->write(body)) {
        failReply(ERR_FILE, text(107, t.target->fileName(), t.target->errorString()));
        return;
    }
    if (t.keepInMemory) t.memory += body;
    // Body bytes as sent against the length announced for them; whole steps of 5, never 100 before the end.
    const qint64 total = t.contentLength.value_or(-1);
    emit BytesReceived(t.rawBytes, total);
    if (total > 0 && mTransfer) {
        // Example: 37,000 of 100,000 bytes gives 37, rounded down to 35. 99,500 gives 99, rounded
        // down to 95. Only a step above the last one is emitted, and 100 is left to finish.
        const qint64 step = t.rawBytes * 100 / total / 5 * 5;
        if (step > t.lastPercent && step < 100) {
            t.lastPercent = static_cast<qint16>(step);
            emit DownloadProgress(t.lastPercent);
        }
    }
}

void Firmware::onFinished() {
    if (!mTransfer || !mTransfer->reply || mTransfer->failed || mTransfer->finished) return;
    Transfer& t = *mTransfer;
    if (sender() != t.reply) return;
    t.lastActivity = mClock->elapsedMs();
    // A redirect is followed only when the reply ended without a network error and names where to
    // go. Otherwise the transfer is marked finished and finish judges the status.
    if (t.reply->error() == QNetworkReply::NoError && isRedirect(t.status) &&
        t.reply->hasRawHeader("Location")) {
        followRedirect();
        return;
    }
    t.finished = true;
}

bool Firmware::followRedirect() {
    Transfer& t = *mTransfer;
    const QUrl target =
        t.url.resolved(QUrl::fromEncoded(t.reply->rawHeader("Location").trimmed(), QUrl::TolerantMode));
    const QString where = target.toDisplayString();
    if (t.redirects >= kMaxRedirects) {
        failReply(ERR_HTTP_STATUS, text(114, kMaxRedirects, where));
        return false;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        failReply(ERR_HTTP_STATUS, text(116, where));
        return false;
    }
    // Going from https to http is refused, so a download begun over TLS does not continue in plain
    // http.
    if (t.url.scheme() == QLatin1String("https") && scheme == QLatin1String("http")) {
        failReply(ERR_HTTP_STATUS, text(115, where));
        return false;
    }
    ++t.redirects;
    // The old reply is cut off from the handlers before it is deleted. newReply clears the head
    // and counters so the next reply is judged afresh, and the new request sets no Host header of
    // its own.
    t.reply->disconnect(this);
    t.reply->deleteLater();
    t.newReply();
    t.url = target;
    t.reply = request(target, false);
    return true;
}

bool Firmware::finish(const QString& destination, QByteArray* output) {
    Transfer& t = *mTransfer;
    QNetworkReply& reply = *t.reply;
    const QNetworkReply::NetworkError error = reply.error();
    // A head outside 2xx fails here even if a body arrived; 407 is left to the checks below.
    if (t.headSeen && (t.status < 200 || t.status >= 300) && t.status != 407) {
        fail(ERR_HTTP_STATUS, text(100, t.statusLine));
        return false;
    }
    // A closed connection, or an ended reply whose body was never accepted, is reported by how far
    // it got: no head, a known length with bytes missing, or a body of unknown length.
    if (error == QNetworkReply::RemoteHostClosedError || (error == QNetworkReply::NoError && !t.accepted)) {
        if (!t.headSeen)
            fail(ERR_BAD_REPLY, text(102));
        else if (t.contentLength)
            fail(ERR_BAD_REPLY, text(103, t.rawBytes, *t.contentLength));
        else
            fail(ERR_BAD_REPLY, text(104));
        return false;
    }
    if (error != QNetworkReply::NoError) {
        const NetworkFailure& failure = networkFailure(error);
        fail(failure.number, text(119, text(failure.text), reply.errorString()));
        return false;
    }
    // The coded stream must reach its own end, so a cut gzip or deflate body fails here even when
    // the connection closed normally.
    if (!t.decoder->finished()) {
        fail(ERR_BAD_REPLY, text(111));
        return false;
    }
    // Example: receiving 4,000 of an announced 10,000 bytes fails, with both numbers in the
    // message.
    if (t.contentLength && t.rawBytes < *t.contentLength) {
        fail(ERR_BAD_REPLY, text(103, t.rawBytes, *t.contentLength));
        return false;
    }
    if (!t.target) {
        if (output) *output = t.memory;
        return true;
    }
    // A reset and a close end a reply without a length alike: only a file that shows its own end is known
    // whole then. A chunked firmware file is checked too, since the library reads a damaged chunk leniently.
    const bool closeDelimited = !t.contentLength && !t.chunked;
    // A close-delimited download whose name is not a firmware file is refused here, since
    // wholeFirmwareFile cannot tell such a file whole.
    if (closeDelimited || (t.chunked && DownloadTarget::isFirmwareFile(destination))) {
        QByteArray bytes;
        if (!t.target->readBack(bytes)) {
            fail(ERR_FILE, text(107, destination, t.target->errorString()));
            return false;
        }
        const FirmwareFileProblem problem = DownloadTarget::wholeFirmwareFile(destination, bytes);
        if (!problem.isNone()) {
            fail(ERR_BAD_REPLY, text(closeDelimited ? 113 : 122, problem.text()));
            return false;
        }
    }
    if (!t.target->commit()) {
        fail(ERR_FILE, text(107, destination, t.target->errorString()));
        return false;
    }
    emit DownloadProgress(100);
    return true;
}

// Closing the reply after the report stops its further signals, so nothing more is written after a
// failure.
void Firmware::failReply(qint32 number, const QString& description) {
    fail(number, description);
    closeReply();
}

void Firmware::fail(qint32 number, const QString& description) {
    // The failed flag ends the wait loop in Download and makes the handlers ignore the reply from
    // then on.
    if (mTransfer) mTransfer->failed = true;
    emit Error(number, description);
}

void Firmware::closeReply() {
    if (!mTransfer || !mTransfer->reply) return;
    QNetworkReply* reply = mTransfer->reply;
    reply->disconnect(this);
    // Deleting a reply ends its request; aborting it could fail it a second time.
    reply->deleteLater();
    // Cleared so that the handlers' reply checks return early and a second closeReply does
    // nothing.
    mTransfer->reply = nullptr;
}
