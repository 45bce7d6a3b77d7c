// What a boot loader sends back, as a stream of reply lines, through a whole firmware download of either
// generation and the boot loader's version query. The first byte chooses the file kind and the loader's
// options.

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CFlashBootLoader.h"
#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "Language.h"
#include "ReplyStreamPort.h"
#include "VirtualClock.h"

namespace {

struct Files {
    QTemporaryDir dir;
    QString binary = dir.filePath(QStringLiteral("small.fwb"));
    QString records = dir.filePath(QStringLiteral("small.a20"));

    // A small image for this instrument family, as a binary file and as S-records.
    Files() {
        FirmwareImage image;
        QByteArray bytes;
        for (int a = 0; a < 0x180; ++a) bytes.append(static_cast<char>((a * 7 + 3) % 251));
        image.store(FirmwareImage::kApplicationStart, bytes);
        image.store(FirmwareImage::kIdentificationAddress, QByteArrayView("HRV-2600 2.07\0", 14));
        write(binary, FirmwareFile::binaryFile(image));
        QByteArray text;
        for (int a = FirmwareImage::kApplicationStart; a < FirmwareImage::kApplicationStart + 0x180; a += 16)
            text += FirmwareFile::sRecordLine16(a, image.bytes(a, 16)).toLatin1() + "\r\n";
        write(records, text + "S804000000FB\r\n");
    }
    static void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const Files files;
    const uint8_t choice = data[0];
    auto clock = std::make_shared<VirtualClock>();
    auto port = std::make_shared<ReplyStreamPort>(
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    port->setSettings(QStringLiteral("19200,n,8,1"));
    port->setOpen(true);
    CFlashBootLoader loader(port, clock, LNG_ENGLISH);
    loader.setUseFBL1(choice & 2);
    loader.setDisableHighSpeedDownload(choice & 4);
    loader.Download(choice & 1 ? files.records : files.binary);
    loader.GetVersion();
    return 0;
}
