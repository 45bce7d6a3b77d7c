#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// Motorola S-record lines (upper-case hex, no line end) for handing out a byte image.
class SRecordWriter {
public:
    static constexpr int bytesPerLine = 32;

    // One record of type '0'-'9'; the address takes 2, 3 or 4 bytes as the type demands.
    static QByteArray record(char type, quint32 address, QByteArrayView data);

    // An S0 header, S2 lines from address 0 and an S8 end line.
    static QByteArrayList lines(const QByteArray& image, const QByteArray& header);
};
