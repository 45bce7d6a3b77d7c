#include "ArchiveConnection.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

QString ArchiveConnection::driverName() const {
    // Any kind other than SQLite maps to the PostgreSQL driver.
    return kind == Kind::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString ArchiveConnection::displayText() const {
    if (kind == Kind::SQLite) return QStringLiteral("sqlite:") + path;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty()) text += user + QLatin1Char('@');
    text += host.startsWith(QLatin1Char('/')) ? QString() : host;
    if (port > 0) text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + database;
    if (host.startsWith(QLatin1Char('/'))) text += QStringLiteral("?host=") + host;
    return text;
}

std::optional<ArchiveConnection> ArchiveConnection::parse(const QString& text, QString* message) {
    auto fail = [message](const QString& why) -> std::optional<ArchiveConnection> {
        if (message) *message = why;
        return std::nullopt;
    };
    ArchiveConnection c;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        c.kind = Kind::SQLite;
        // Seven is the length of the "sqlite:" prefix, so "sqlite:a.db" yields the path "a.db".
        c.path = text.mid(7);
        if (c.path.isEmpty()) return fail(QStringLiteral("no file after sqlite:"));
        return c;
    }
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://")))
        return fail(QStringLiteral("neither sqlite:PATH nor postgresql://user@host/db"));
    // In StrictMode an invalid URL fails here, and its error string becomes the message.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return fail(url.errorString());
    c.kind = Kind::PostgreSQL;
    c.user = url.userName();
    c.password = url.password();
    c.host = url.host(QUrl::FullyDecoded);
    // The port is -1 when the URL names none, and displayText then leaves it out.
    c.port = url.port(-1);
    // The path's leading slash is dropped to get the database name.
    c.database = url.path().mid(1);
    const QUrlQuery query(url);
    // A host query item overrides the URL's host, which is how a socket folder is given.
    if (query.hasQueryItem(QStringLiteral("host")))
        c.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("port")))
        c.port = query.queryItemValue(QStringLiteral("port")).toInt();
    if (c.database.isEmpty()) return fail(QStringLiteral("no database name"));
    return c;
}

QString ArchiveConnection::defaultText() {
    const QString isolated = qEnvironmentVariable("LUMORA_SETTINGS_DIR");
    // An empty environment value counts as unset and falls back to the data folder.
    const QString folder = !isolated.isEmpty()
                               ? isolated
                               : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                     QStringLiteral("/LumoraTools");
    return QStringLiteral("sqlite:") + QDir(folder).filePath(QStringLiteral("archive.sqlite"));
}
