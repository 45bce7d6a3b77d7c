// What an instrument sends back, as a stream of reply lines, through the whole path of `lumora export`:
// opening and identification, the database of either firmware generation (direct commands or the S-record
// image), the export files and the deletion afterwards. The first byte chooses the export's options.

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CDriver.h"
#include "ExportRun.h"
#include "ExportSource.h"
#include "ReplyStreamPort.h"
#include "VirtualClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static QTemporaryDir dir;
    const uint8_t choice = data[0];
    auto clock = std::make_shared<VirtualClock>();
    auto port = std::make_shared<ReplyStreamPort>(
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    CDriver driver(port, clock);
    driver.setComPort(QStringLiteral("fuzz"));
    driver.setComInitializeTimeoOut(100);
    driver.setComReadTimeOut(100);
    if (driver.OpenPort() != OPS_OK) {
        driver.ClosePort();
        return 0;
    }

    ExportOptions options;
    options.format = ExportFormat::Text;
    options.fileName = dir.filePath(QStringLiteral("export.txt"));
    if (choice & 1) options.waypoints = choice & 2 ? WaypointFormat::Pcx5 : WaypointFormat::CommaDelimited;
    options.celsius = !(choice & 4);
    options.clearAfterwards = choice & 8;
    DriverExportSource source(driver);
    ExportRun run(source, options);
    run.run();
    driver.ClosePort();
    return 0;
}
