#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

// An http proxy on the loopback interface for tests of the update client: it takes ordinary proxied
// requests ("GET http://host:port/path") and tunnels ("CONNECT host:port"), and passes both on to that port
// on the loopback interface, whatever the host is called. It keeps the first line of every request.
class LoopbackProxy : public QObject {
    Q_OBJECT

public:
    LoopbackProxy();
    bool listen() { return mServer.listen(QHostAddress::LocalHost); }
    quint16 port() const { return mServer.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    QList<QByteArray> requests;

private:
    void onConnection();

    QTcpServer mServer;
};
