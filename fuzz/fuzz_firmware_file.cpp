// Firmware files of both kinds as a user might pick them: S-record text (read whole and piecewise from a
// device) and the binary file, then the identification found in the image.

#include <QBuffer>
#include <cstddef>
#include <cstdint>

#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "SRecordLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static FirmwareImage image;

    if (FirmwareFile::loadBinary(file, image)) {
        const QString identification = image.identification();
        FirmwareFile::versionOf(identification);
        FirmwareFile::isForThisFamily(identification);
        // The binary file made from the image loads back into the same image.
        const QByteArray again = FirmwareFile::binaryFile(image);
        if (!again.isEmpty()) {
            static FirmwareImage reloaded;
            reloaded.erase();
            if (!FirmwareFile::loadBinary(again, reloaded) || reloaded.data() != image.data())
                __builtin_trap();
        }
    }
    image.erase();

    const bool whole = SRecordLoader::load(file, image);
    const QString identification = image.identification();
    FirmwareFile::versionOf(identification);
    FirmwareFile::isForThisFamily(identification);
    QBuffer device;
    device.setData(file);
    device.open(QIODevice::ReadOnly);
    // Reading piecewise from a device gives the same outcome as reading the text at once.
    if (SRecordLoader::load(device, image) != whole) __builtin_trap();
    image.erase();

    for (const QByteArray& line : file.split('\n')) FirmwareFile::isValidSRecordLine(line);
    FirmwareFile::lenientNumber(QString::fromLatin1(file.left(64)));
    return 0;
}
