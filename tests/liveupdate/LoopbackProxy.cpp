/*
 * Accepts proxied connections, buffers each client's request head up to the blank line and records
 * its first line. It then connects to the loopback port the request names and relays bytes both
 * ways. A shared head array per connection marks the phase: empty while the head is still being
 * read, null once it is parsed and all further bytes go straight upstream.
 */
#include "LoopbackProxy.h"

#include <QTcpSocket>
#include <QUrl>
#include <memory>

LoopbackProxy::LoopbackProxy() {
    connect(&mServer, &QTcpServer::newConnection, this, &LoopbackProxy::onConnection);
}

void LoopbackProxy::onConnection() {
    while (QTcpSocket* client = mServer.nextPendingConnection()) {
        client->setParent(this);
        auto* upstream = new QTcpSocket(client);
        // Starts null, which means relay mode, so it is set to empty only after every handler
        // below is connected.
        auto head = std::make_shared<QByteArray>();
        // Bytes pass both ways once the upstream connection stands; each end's close closes the other.
        connect(upstream, &QTcpSocket::readyRead, client, [=] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, [=] {
            client->write(upstream->readAll());
            client->disconnectFromHost();
        });
        connect(client, &QTcpSocket::disconnected, upstream, [=] { upstream->disconnectFromHost(); });
        connect(client, &QTcpSocket::readyRead, this, [=, this] {
            if (head->isNull()) {
                upstream->write(client->readAll());
                return;
            }
            *head += client->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray firstLine = head->left(head->indexOf("\r\n"));
            requests << firstLine;
            const QList<QByteArray> words = firstLine.split(' ');
            const bool tunnel = words.value(0) == "CONNECT";
            const QByteArray target = words.value(1);
            // For CONNECT the port follows the last colon, so "CONNECT host:8443" gives 8443;
            // otherwise the URL's port is used, or 80 when it has none.
            const int port =
                tunnel ? target.mid(target.lastIndexOf(':') + 1).toInt() : QUrl::fromEncoded(target).port(80);
            // The proxy answers a tunnel's head itself, so only bytes after it go upstream; a
            // plain request goes on whole.
            const QByteArray request = tunnel ? head->mid(end + 4) : *head;
            *head = QByteArray();
            connect(upstream, &QTcpSocket::connected, client, [=] {
                if (tunnel) client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                upstream->write(request);
            });
            upstream->connectToHost(QHostAddress::LocalHost, quint16(port));
        });
        // Nothing read yet: the head is an empty, not a null, array.
        *head = QByteArray("");
    }
}
