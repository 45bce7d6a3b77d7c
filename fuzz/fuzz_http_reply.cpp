// An update server's reply: status line, headers, a chunked or plain body, and the update check's answer in
// it. The reply is also taken apart as it would arrive, piece by piece, which must never contradict the
// whole.

#include <cstddef>
#include <cstdint>

#include "HttpReply.h"
#include "UpdateAnswer.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using Parse = HttpReply::Parse;

    HttpReply::Head head;
    const Parse whole = HttpReply::parseHead(raw, head);
    // Every fifth prefix, as if the reply had stopped arriving there.
    for (qsizetype cut = 0; cut < raw.size(); cut += 5) {
        HttpReply::Head early;
        const Parse part = HttpReply::parseHead(raw.first(cut), early);
        if (part == Parse::Complete) require(whole == Parse::Complete && early.length == head.length);
        if (part == Parse::Invalid) require(whole == Parse::Invalid);
    }
    if (whole != Parse::Complete) {
        // A bare body, as a test server or a proxy might send it.
        readUpdateAnswer(raw.toByteArray());
        return 0;
    }
    require(head.length <= raw.size());
    const QByteArrayView rest = raw.sliced(head.length);

    QByteArray body;
    const Parse chunked = HttpReply::decodeChunked(rest, body);
    for (qsizetype cut = 0; cut < rest.size(); cut += 3) {
        QByteArray early;
        const Parse part = HttpReply::decodeChunked(rest.first(cut), early);
        // A prefix of a good body is never damaged, and once complete it stays so.
        if (chunked == Parse::Complete) require(part != Parse::Invalid);
        if (part == Parse::Complete) require(chunked == Parse::Complete && early == body);
    }
    readUpdateAnswer(head.chunked ? body : rest.toByteArray());
    return 0;
}
