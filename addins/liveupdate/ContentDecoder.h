#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

#include "lumoraupdate_export.h"

// Undoes a reply's content coding (gzip or deflate) as the body arrives. The coded stream carries its own
// end, so a body cut short is told from a whole one even when the connection's end is all there is to go by.
class LUMORAUPDATE_EXPORT ContentDecoder {
public:
    enum class Coding { Identity, Gzip, Deflate, Unsupported };

    // From the Content-Encoding header's value; one coding at most ("identity" and none are no coding).
    static Coding codingOf(QByteArrayView headerValue);

    explicit ContentDecoder(Coding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // The decoded bytes of the next piece; false once the stream is damaged (see errorString).
    bool feed(QByteArrayView coded, QByteArray& decoded);
    // True when the stream reached its end and nothing but whole streams came.
    bool finished() const;
    QString errorString() const { return mError; }

private:
    struct Stream;
    bool start(QByteArrayView firstBytes);

    Coding mCoding;
    std::unique_ptr<Stream> mStream;
    QByteArray mHeld;  // the first byte of a deflate stream, until the second comes
    bool mStarted = false;
    bool mEnded = false;  // the current stream reached its end
    bool mFailed = false;
    QString mError;
};
