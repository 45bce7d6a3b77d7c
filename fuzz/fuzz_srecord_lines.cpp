// S-record lines of a database download, one per input line, then the image they built decoded.

#include <cstddef>
#include <cstdint>

#include "DatabaseImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes arrive as Latin-1 characters, as the driver reads them.
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ImageBuffer image;
    QString header;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (ParseSRecordLine(line, image, header) == SREC_NOT_A_RECORD) break;
    }
    DecodeDatabaseImage(image.bytes(), image.usedSize());
    HexValue(text);
    return 0;
}
