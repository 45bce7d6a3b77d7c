#include "ProxyFactory.h"

#include <QRegularExpression>

#include "UpdateAddress.h"

namespace {

QString variable(const QProcessEnvironment& environment, const QString& name) {
    const QString lower = environment.value(name).trimmed();
    return lower.isEmpty() ? environment.value(name.toUpper()).trimmed() : lower;
}

}  // namespace

ProxyFactory::ProxyFactory(std::optional<QNetworkProxy> named, QProcessEnvironment environment)
    : mNamed(std::move(named)), mEnvironment(std::move(environment)) {}

QList<QNetworkProxy> ProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    if (mNamed) return {*mNamed};
    const QUrl target = query.url();
    if (const std::optional<QNetworkProxy> proxy = fromEnvironment(target, mEnvironment)) return {*proxy};
    // Nothing in the environment: the system's own settings (none on a plain Linux desktop).
    static const QStringList names{QStringLiteral("http_proxy"), QStringLiteral("https_proxy"),
                                   QStringLiteral("no_proxy")};
    for (const QString& name : names)
        if (!variable(mEnvironment, name).isEmpty()) return {QNetworkProxy(QNetworkProxy::NoProxy)};
    QList<QNetworkProxy> system = systemProxyForQuery(query);
    if (system.isEmpty()) system << QNetworkProxy(QNetworkProxy::NoProxy);
    return system;
}

std::optional<QNetworkProxy> ProxyFactory::fromEnvironment(const QUrl& target,
                                                           const QProcessEnvironment& environment) {
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    const QString address = variable(environment, scheme + QStringLiteral("_proxy"));
    if (address.isEmpty()) return std::nullopt;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (exempted(target.host(), target.port(defaultPort), variable(environment, QStringLiteral("no_proxy"))))
        return std::nullopt;
    return fromAddress(address);
}

bool ProxyFactory::exempted(const QString& host, int port, const QString& noProxy) {
    const QString name = host.toLower();
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (QString entry : noProxy.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("*")) return true;
        // "host:port" applies to that port only; "[v6]" and a bare v6 address have colons of their own.
        if (const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
            colon > 0 && entry.count(QLatin1Char(':')) == 1) {
            bool ok = false;
            const int entryPort = entry.mid(colon + 1).toInt(&ok);
            if (!ok || entryPort != port) continue;
            entry = entry.left(colon);
        }
        if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']')))
            entry = entry.mid(1, entry.size() - 2);
        if (entry.startsWith(QLatin1String("*."))) entry = entry.mid(1);
        if (entry.startsWith(QLatin1Char('.'))) {
            if (name.endsWith(entry) || name == entry.mid(1)) return true;
        } else if (name == entry || name.endsWith(QLatin1Char('.') + entry)) {
            return true;
        }
    }
    return false;
}

std::optional<QNetworkProxy> ProxyFactory::fromAddress(const QString& address) {
    const UpdateAddress parsed = UpdateAddress::parse(address, 0, UpdateAddress::Form::Proxy);
    // Qt talks to a proxy in plain text only.
    if (parsed.problem != UpdateAddress::Problem::None || parsed.secure()) return std::nullopt;
    const QUrl& url = parsed.url;
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(8080)),
                         url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
}
