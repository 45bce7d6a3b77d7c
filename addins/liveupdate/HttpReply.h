#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "lumoraupdate_export.h"

// Taking an HTTP/1.x reply apart as it arrives; pure functions over the bytes received so far.
class LUMORAUPDATE_EXPORT HttpReply {
public:
    enum class Parse { Incomplete, Invalid, Complete };

    struct Head {
        int status = 0;
        QByteArray statusLine;  // without its line end
        qsizetype length = 0;   // status line and headers up to and including the blank line
        std::optional<qint64> contentLength;
        bool chunked = false;
        // A transfer coding other than chunked: the body cannot be read.
        bool unsupportedCoding = false;
    };

    // The status line and headers, once the blank line after them has arrived.
    static Parse parseHead(QByteArrayView raw, Head& head);
    // Decodes a chunked body; Complete once the last chunk and the trailer's blank line are there.
    static Parse decodeChunked(QByteArrayView data, QByteArray& body);
};
