#pragma once

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcessEnvironment>
#include <QUrl>
#include <optional>

#include "lumoraupdate_export.h"

// Which proxy a request of the update client goes through: the one named by the user (the command line's
// --proxy or the stored setting) when there is one; else the environment's per scheme (http_proxy for
// http://, https_proxy for https://, no_proxy for the exceptions; lower case first, then upper case); else
// the system's configuration. An http proxy gets plain http:// requests as ordinary proxied requests and
// tunnels https:// with CONNECT.
class LUMORAUPDATE_EXPORT ProxyFactory : public QNetworkProxyFactory {
public:
    // `named` is the user's proxy, none for the environment's.
    explicit ProxyFactory(std::optional<QNetworkProxy> named = std::nullopt,
                          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    // The proxy an environment names for a target, if any; none also when the target is an exception.
    static std::optional<QNetworkProxy> fromEnvironment(const QUrl& target,
                                                        const QProcessEnvironment& environment);
    // Whether no_proxy's list ("host", ".domain", "domain", "host:port", "*", separated by commas or blanks)
    // exempts the host.
    static bool exempted(const QString& host, int port, const QString& noProxy);
    // A proxy address ("http://[USER:PASSWORD@]HOST[:PORT]", or without the scheme); port 8080 when none.
    static std::optional<QNetworkProxy> fromAddress(const QString& address);

private:
    std::optional<QNetworkProxy> mNamed;
    QProcessEnvironment mEnvironment;
};
