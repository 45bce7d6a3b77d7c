/*
 * Serves canned replies over plain TCP or TLS on the loopback interface. Each request head is
 * added to requests, then answered with the pieces of the first route whose key appears in its
 * first line, or else with the pieces from setReply. The mode decides whether the pieces go out
 * all at once or one per call, and how the connection then ends: a normal close, left open, or a
 * reset.
 */
#include "LoopbackServer.h"

#include <QSslServer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

LoopbackServer::LoopbackServer(std::optional<QSslConfiguration> tls) : mTls(tls.has_value()) {
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        mServer = std::move(server);
    } else {
        mServer = std::make_unique<QTcpServer>();
    }
    // Emitted once a connection is ready to use, i.e. after the TLS handshake for https.
    connect(mServer.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::onConnection);
}

bool LoopbackServer::listen() { return mServer->listen(QHostAddress::LocalHost); }

QString LoopbackServer::url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(mTls ? "https" : "http").arg(port()).arg(path);
}

void LoopbackServer::setReply(const QList<QByteArray>& pieces, Mode mode) {
    mPieces = pieces;
    // Kept apart so that a routed reply to one request does not replace the default for the next.
    mCommonPieces = pieces;
    mMode = mode;
}

QByteArray LoopbackServer::reply(const QByteArray& body, const QByteArray& statusLine) {
    return statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void LoopbackServer::onConnection() {
    while (QTcpSocket* socket = mServer->nextPendingConnection()) {
        socket->setParent(this);
        // Only the newest connection is served; the piece cursor and pending bytes restart with
        // it.
        mClient = socket;
        mPending.clear();
        mNext = 0;
        connect(socket, &QTcpSocket::readyRead, this, &LoopbackServer::onRequestData);
        // Bytes that arrived before the handler was connected would otherwise wait for the next
        // readyRead.
        if (socket->bytesAvailable() > 0) onRequestData();
    }
}

void LoopbackServer::onRequestData() {
    if (!mClient) return;
    mPending += mClient->readAll();
    if (!mPending.contains("\r\n\r\n")) return;
    requests << mPending;
    const QByteArray firstLine = mPending.left(mPending.indexOf("\r\n"));
    mPending.clear();
    mPieces = mCommonPieces;
    for (const auto& [part, pieces] : mRoutes)
        if (firstLine.contains(part)) {
            mPieces = pieces;
            break;
        }
    if (mMode == Mode::SendOnDemand) {
        sendNext();
        return;
    }
    while (mNext < mPieces.size()) sendNext();
    // With no pieces, SendAll still closes, so the client sees the connection drop without a
    // reply.
    if (mPieces.isEmpty() && mMode == Mode::SendAll) mClient->disconnectFromHost();
}

void LoopbackServer::sendNext() {
    if (!mClient || mNext >= mPieces.size()) return;
    mClient->write(mPieces[mNext++]);
    mClient->flush();
    if (mNext < mPieces.size() || mMode == Mode::Stall) return;
    if (mMode != Mode::Reset) {
        mClient->disconnectFromHost();
        return;
    }
    // abort discards unsent data, so the last piece is given up to one second to go out first.
    mClient->waitForBytesWritten(1000);
#ifdef Q_OS_UNIX
    // A linger time of zero makes closing the socket send a reset.
    const linger reset{1, 0};
    ::setsockopt(int(mClient->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
#endif
    mClient->abort();
}
