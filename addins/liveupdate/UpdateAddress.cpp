#include "UpdateAddress.h"

#include "FStr.h"
#include "UpdateTexts.h"

namespace {

// The text as it goes into a request: bytes beyond ASCII and "#" (which would end the request at a fragment)
// escaped, everything else as written.
QByteArray requestText(const QString& text) {
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (quint8(c) >= 0x80 || c == '#' || quint8(c) < 0x21 || c == 0x7F)
            out += '%' + QByteArray::number(quint8(c), 16).toUpper().rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

}  // namespace

UpdateAddress UpdateAddress::parse(const QString& text, qint32 defaultPort, Form form) {
    UpdateAddress address;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return address;
    QString scheme;
    QString rest;
    const qsizetype schemeEnd = trimmed.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        scheme = trimmed.left(schemeEnd).toLower();
        rest = trimmed.mid(schemeEnd + 3);
    } else if (form == Form::Proxy) {
        scheme = QStringLiteral("http");
        rest = trimmed;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        address.problem = Problem::NotHttp;
        return address;
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString authority = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString() : rest.mid(slash);
    // The login is the URL's business; host and port are checked here.
    const QString hostPort = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    QString host = hostPort;
    QString port;
    if (hostPort.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
        host = close < 0 ? QString() : hostPort.left(close + 1);
        if (close >= 0 && close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != QLatin1Char(':')) host.clear();
            port = hostPort.mid(close + 2);
        }
    } else if (const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = hostPort.left(colon);
        port = hostPort.mid(colon + 1);
    }
    if (host.isEmpty() || host == QLatin1String("[]")) {
        address.problem = Problem::NoHost;
        return address;
    }
    bool digits = !port.isEmpty();
    for (const QChar c : port) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int number = digits && port.size() <= 5 ? port.toInt() : 0;
    if (hostPort.endsWith(QLatin1Char(':')) || (!port.isEmpty() && (number < 1 || number > 65535))) {
        address.problem = Problem::BadPort;
        address.portText = port;
        return address;
    }
    if (form == Form::File && path.isEmpty()) {
        address.problem = Problem::NoPath;
        return address;
    }
    QUrl url = QUrl::fromEncoded(scheme.toLatin1() + "://" + requestText(authority) + requestText(path),
                                 QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        address.problem = Problem::NoHost;
        return address;
    }
    if (port.isEmpty() && defaultPort >= 1 && defaultPort <= 65535) url.setPort(defaultPort);
    address.url = url;
    address.problem = Problem::None;
    return address;
}

QString UpdateAddress::problemText(qint32 language) const {
    switch (problem) {
        case Problem::None:
            return {};
        case Problem::Empty:
        case Problem::NotHttp:
            return FStr(updateTexts(), language, 130);
        case Problem::NoHost:
            return FStr(updateTexts(), language, 131);
        case Problem::BadPort:
            return FStr(updateTexts(), language, 132, portText);
        case Problem::NoPath:
            return FStr(updateTexts(), language, 133);
    }
    return {};
}
