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

    // `defaultPort` 1 to 65535 stands for an address without its own port; anything else leaves the scheme's.
    // Without `needsPath`, a bare "scheme://host[:port]" is whole (a proxy's address); there, a text without
    // scheme is taken as http.
    static UpdateAddress parse(const QString& text, qint32 defaultPort = 0, bool needsPath = true);

    Problem problem = Problem::Empty;
    QString portText;  // the port as written, when it is the problem
    QUrl url;          // valid when there is no problem
    bool secure() const { return url.scheme() == QLatin1String("https"); }

    // Why the address cannot be used, in the language given (a language base); empty when it can.
    QString problemText(qint32 language) const;
};
