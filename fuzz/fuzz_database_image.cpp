// The tagged measurement database image of newer firmware, as the instrument might send it.

#include <cstddef>
#include <cstdint>

#include "DatabaseImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodedImage decoded = DecodeDatabaseImage(image, image.size());
    // Every measurement entry takes at least its tag, mask and time stamp.
    if (decoded.records.size() * 7 > image.size()) __builtin_trap();
    // A used size beyond the bytes held must never be read past.
    DecodeDatabaseImage(image, image.size() + 64);
    return 0;
}
