/*
 * Undoes gzip or deflate coding of a body that arrives in pieces, through one zlib inflate state
 * kept across calls. feed starts inflate on the first piece and lets start pick the wrapper from
 * that piece's first bytes. It restarts inflate for each further gzip member and records end and
 * failure. finished, asked after the last piece, tells a stream that reached its own end from one
 * that was cut short.
 */
#include "ContentDecoder.h"

#include <zlib.h>

struct ContentDecoder::Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open) inflateEnd(&z);
    }
};

// The value is compared whole, so " GZip " gives Gzip but a list such as "gzip, identity" gives
// Unsupported.
ContentDecoder::Coding ContentDecoder::codingOf(QByteArrayView headerValue) {
    const QByteArray value = headerValue.toByteArray().trimmed().toLower();
    if (value.isEmpty() || value == "identity") return Coding::Identity;
    if (value == "gzip" || value == "x-gzip") return Coding::Gzip;
    if (value == "deflate") return Coding::Deflate;
    return Coding::Unsupported;
}

ContentDecoder::ContentDecoder(Coding coding) : mCoding(coding), mStream(std::make_unique<Stream>()) {}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::start(QByteArrayView firstBytes) {
    // "deflate" is meant to be zlib-wrapped, but some servers send the bare stream: the wrapper's first two
    // bytes form a multiple of 31 with method 8.
    int windowBits = 15 + 16;
    if (mCoding == Coding::Deflate) {
        const bool wrapped = firstBytes.size() >= 2 && (quint8(firstBytes[0]) & 0x0F) == 8 &&
                             ((quint8(firstBytes[0]) << 8) | quint8(firstBytes[1])) % 31 == 0;
        // Example: 0x78 0x9C has method 8 in its low nibble, and 0x789C = 30876 = 31 × 996, so it
        // counts as wrapped and is inflated with 15. Any other start gives -15, a bare stream. The
        // default 15 + 16 makes zlib read a gzip header.
        windowBits = wrapped ? 15 : -15;
    }
    if (inflateInit2(&mStream->z, windowBits) != Z_OK) {
        mFailed = true;
        mError = QStringLiteral("zlib could not start");
        return false;
    }
    mStream->open = true;
    mStarted = true;
    mEnded = false;
    return true;
}

bool ContentDecoder::feed(QByteArrayView coded, QByteArray& decoded) {
    decoded.clear();
    if (mFailed) return false;
    if (mCoding == Coding::Identity) {
        decoded = coded.toByteArray();
        return true;
    }
    // Whether a deflate stream is wrapped shows in its first two bytes.
    QByteArray joined;
    if (mCoding == Coding::Deflate && !mStarted && !mEnded) {
        joined = mHeld + coded.toByteArray();
        mHeld.clear();
        // Fewer than two bytes cannot settle the wrapper, so they wait in mHeld for the next
        // piece. coded then views joined, which lives until the call returns.
        if (joined.size() < 2) {
            mHeld = joined;
            return true;
        }
        coded = joined;
    }
    while (!coded.isEmpty()) {
        if (mEnded) {
            // Further gzip members follow one another; anything after a deflate stream is damage.
            if (mCoding != Coding::Gzip) {
                mFailed = true;
                mError = QStringLiteral("data after the end of the compressed stream");
                return false;
            }
            inflateEnd(&mStream->z);
            mStream->open = false;
            mStream->z = {};
            mStarted = false;
        }
        if (!mStarted && !start(coded)) return false;
        char out[16384];
        z_stream& z = mStream->z;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
        z.avail_in = static_cast<uInt>(coded.size());
        int result = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                mFailed = true;
                mError = QString::fromLatin1(z.msg ? z.msg : "damaged compressed data");
                return false;
            }
            decoded.append(out, qsizetype(sizeof out - z.avail_out));
        } while (result == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
        // coded keeps only what inflate left unread: bytes past a stream's end. The next pass
        // treats them as a new gzip member or as damage.
        coded = coded.sliced(coded.size() - qsizetype(z.avail_in));
        // Z_BUF_ERROR with input still left means inflate could make no progress. With no input
        // left it only awaits more.
        if (result == Z_STREAM_END)
            mEnded = true;
        else if (result == Z_BUF_ERROR && z.avail_in > 0) {
            mFailed = true;
            mError = QStringLiteral("damaged compressed data");
            return false;
        }
    }
    return true;
}

// Identity has no end of its own, so it counts as finished unless it failed.
bool ContentDecoder::finished() const {
    if (mFailed) return false;
    return mCoding == Coding::Identity || (mEnded && mHeld.isEmpty());
}
