// What the update client takes from an update server: a body in a content coding (the first byte picks none,
// gzip or deflate), decoded whole and piece by piece, which must agree; the update check's answer in it; and
// the body's first line as a redirect's target address.

#include <cstddef>
#include <cstdint>

#include "ContentDecoder.h"
#include "UpdateAddress.h"
#include "UpdateAnswer.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ContentDecoder::Coding codings[] = {ContentDecoder::Coding::Identity, ContentDecoder::Coding::Gzip,
                                              ContentDecoder::Coding::Deflate};
    const ContentDecoder::Coding coding = codings[data[0] % 3];
    const QByteArrayView coded(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    ContentDecoder whole(coding);
    QByteArray body;
    const bool wholeOk = whole.feed(coded, body);
    // Every seventh byte a new piece, as if the body arrived so.
    ContentDecoder pieces(coding);
    QByteArray joined;
    bool piecesOk = true;
    for (qsizetype at = 0; at < coded.size() && piecesOk; at += 7) {
        QByteArray part;
        piecesOk = pieces.feed(coded.sliced(at, qMin<qsizetype>(7, coded.size() - at)), part);
        joined += part;
    }
    require(wholeOk == piecesOk);
    if (wholeOk) {
        require(joined == body);
        require(whole.finished() == pieces.finished());
    }
    readUpdateAnswer(body);
    const qsizetype lineEnd = body.indexOf('\n');
    UpdateAddress::parse(QString::fromUtf8(lineEnd < 0 ? body : body.first(lineEnd)));
    return 0;
}
