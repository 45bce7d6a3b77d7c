#include "HttpReply.h"

#include <QList>

namespace {

constexpr QByteArrayView kLineEnd = "\r\n";

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
    return text;
}

bool allDigits(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// "HTTP/" major "." minor, a blank, three digits, and an optional reason.
bool parseStatusLine(QByteArrayView line, int& status) {
    if (!line.startsWith("HTTP/")) return false;
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) return false;
    const QByteArrayView version = line.sliced(5, blank - 5);
    const qsizetype dot = version.indexOf('.');
    if (dot < 0 || !allDigits(version.first(dot)) || !allDigits(version.sliced(dot + 1))) return false;
    const QByteArrayView rest = line.sliced(blank + 1);
    if (rest.size() < 3 || !allDigits(rest.first(3)) || (rest.size() > 3 && rest[3] != ' ')) return false;
    status = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
    return true;
}

}  // namespace

HttpReply::Parse HttpReply::parseHead(QByteArrayView raw, Head& head) {
    const qsizetype end = raw.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0) {
        // A first line that is not HTTP's fails at once, without waiting for a blank line.
        const qsizetype firstEnd = raw.indexOf(kLineEnd);
        int status = 0;
        if (firstEnd >= 0 && !parseStatusLine(raw.first(firstEnd), status)) return Parse::Invalid;
        return Parse::Incomplete;
    }
    head = {};
    head.length = end + 4;
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> out;
        QByteArrayView text = raw.first(end);
        for (qsizetype at = text.indexOf(kLineEnd); at >= 0; at = text.indexOf(kLineEnd)) {
            out << text.first(at);
            text = text.sliced(at + 2);
        }
        out << text;
        return out;
    }();
    if (!parseStatusLine(lines.first(), head.status)) return Parse::Invalid;
    head.statusLine = lines.first().toByteArray();
    bool transferEncoding = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) return Parse::Invalid;
        const QByteArray name = lines[i].first(colon).toByteArray().toLower();
        const QByteArrayView value = trimmed(lines[i].sliced(colon + 1));
        if (name == "content-length") {
            if (!allDigits(value) || value.size() > 15) return Parse::Invalid;
            const qint64 length = value.toLongLong();
            if (head.contentLength && *head.contentLength != length) return Parse::Invalid;
            head.contentLength = length;
        } else if (name == "transfer-encoding") {
            transferEncoding = true;
            for (const QByteArray& coding : value.toByteArray().split(',')) {
                const QByteArray token = trimmed(coding).toByteArray().toLower();
                if (token == "chunked")
                    head.chunked = true;
                else if (!token.isEmpty() && token != "identity")
                    head.unsupportedCoding = true;
            }
        }
    }
    // A transfer coding overrides any length the server also sent.
    if (transferEncoding) head.contentLength.reset();
    return Parse::Complete;
}

HttpReply::Parse HttpReply::decodeChunked(QByteArrayView data, QByteArray& body) {
    body.clear();
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf(kLineEnd, at);
        if (lineEnd < 0) return Parse::Incomplete;
        QByteArrayView sizeText = data.sliced(at, lineEnd - at);
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0) sizeText = sizeText.first(extension);
        sizeText = trimmed(sizeText);
        bool ok = false;
        const qint64 size = sizeText.size() <= 15 ? sizeText.toLongLong(&ok, 16) : 0;
        if (!ok || size < 0 || sizeText.startsWith('+') || sizeText.startsWith('-')) return Parse::Invalid;
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer lines, then a blank line.
            for (;;) {
                const qsizetype end = data.indexOf(kLineEnd, at);
                if (end < 0) return Parse::Incomplete;
                if (end == at) return Parse::Complete;
                at = end + 2;
            }
        }
        if (data.size() - at < size + 2) return Parse::Incomplete;
        if (data.sliced(at + size, 2) != kLineEnd) return Parse::Invalid;
        body.append(data.sliced(at, size));
        at += size + 2;
    }
}
