#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <optional>

// An HTTP server on the loopback interface that answers every request from a script, for tests of
// the update client. With a TLS configuration it speaks https.
class LoopbackServer : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        SendAll,       // every piece at once, then close
        SendOnDemand,  // the first piece at once, each further one on sendNext(), then close
        Stall,         // every piece at once, then silence with the connection open
        Reset,         // every piece at once, then the connection reset instead of closed
    };

    explicit LoopbackServer(std::optional<QSslConfiguration> tls = std::nullopt);
    bool listen();
    quint16 port() const { return mServer->serverPort(); }
    QString url(const QString& path) const;

    void setReply(const QList<QByteArray>& pieces, Mode mode = Mode::SendAll);
    // A reply of its own for requests whose first line contains `part`; others get the common one.
    void setReplyFor(const QByteArray& part, const QList<QByteArray>& pieces) {
        mRoutes.append({part, pieces});
    }
    void sendNext();

    // A whole reply with a Content-Length.
    static QByteArray reply(const QByteArray& body, const QByteArray& statusLine = "HTTP/1.1 200 OK");

    QList<QByteArray> requests;

private:
    void onConnection();
    void onRequestData();

    std::unique_ptr<QTcpServer> mServer;
    bool mTls = false;
    QPointer<QTcpSocket> mClient;
    QByteArray mPending;
    QList<QByteArray> mPieces;
    QList<QByteArray> mCommonPieces;
    QList<std::pair<QByteArray, QList<QByteArray>>> mRoutes;
    Mode mMode = Mode::SendAll;
    qsizetype mNext = 0;
};
