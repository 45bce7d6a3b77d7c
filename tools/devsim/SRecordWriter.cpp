/*
 * Encodes a byte image as S-record text lines. record() builds one line from a count, a big-endian
 * address, the data and a checksum. lines() puts 32-byte S2 lines between an S0 header and an S8
 * end line.
 */
#include "SRecordWriter.h"

#include <algorithm>

namespace {

int addressBytes(char type) {
    switch (type) {
        case '2':
        case '8':
            return 3;
        case '3':
        case '7':
            return 4;
        default:
            return 2;
    }
}

}  // namespace

// The count byte is address width plus data plus checksum, so 32 data bytes on an S2 line give 3 +
// 32 + 1 = 36, hex 24.
QByteArray SRecordWriter::record(char type, quint32 address, QByteArrayView data) {
    QByteArray bytes;
    const int width = addressBytes(type);
    bytes.append(char(width + data.size() + 1));
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes.append(char((address >> shift) & 0xFF));
    bytes.append(data.data(), data.size());

    // The checksum is the one's complement of the low byte of the summed count, address and data
    // bytes.
    quint8 sum = 0;
    for (char b : bytes) sum += quint8(b);
    bytes.append(char(~sum));
    return QByteArray("S") + type + bytes.toHex().toUpper();
}

QByteArrayList SRecordWriter::lines(const QByteArray& image, const QByteArray& header) {
    QByteArrayList out;
    out.reserve(image.size() / bytesPerLine + 3);
    out << record('0', 0, header);
    for (qsizetype address = 0; address < image.size(); address += bytesPerLine)
        out << record(
            '2', quint32(address),
            QByteArrayView(image).sliced(address, std::min<qsizetype>(bytesPerLine, image.size() - address)));
    out << record('8', 0, {});
    return out;
}
