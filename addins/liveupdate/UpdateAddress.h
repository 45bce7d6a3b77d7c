#pragma once

#include <QString>
#include <QUrl>

#include "lumoraupdate_export.h"

// An address of the update service taken apart: "http://" or "https://" in any capitals, an optional login,
// the host, an optional port, then the path from its "/". The path and query go on the wire as they were
// written; only what cannot stand in a request ("#", characters beyond ASCII) is escaped.
class LUMORAUPDATE_EXPORT UpdateAddress {
public:
    enum class Problem { None, Empty, NotHttp, NoHost, BadPort, NoPath };

    // What the address names: a file (a path is needed), the update service (its base address, the path
    // optional) or a proxy (the scheme optional too: http).
    enum class Form { File, Service, Proxy };

    // `defaultPort` 1 to 65535 stands for an address without its own port; anything else leaves the scheme's.
    static UpdateAddress parse(const QString& text, qint32 defaultPort = 0, Form form = Form::File);

    Problem problem = Problem::Empty;
    QString portText;  // the port as written, when it is the problem
    QUrl url;          // valid when there is no problem
    bool secure() const { return url.scheme() == QLatin1String("https"); }

    // Why the address cannot be used, in the language given (a language base); empty when it can.
    QString problemText(qint32 language) const;
};
