// Settings files as they may be found on disk (edited by hand, damaged, written by another version): the
// shell's settings, the interface configurations, and `--config NAME` of the command line reading them back.

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "CAppConfig.h"
#include "CDevices.h"
#include "CDriver.h"
#include "ConnectionOptions.h"
#include "Language.h"

namespace {

void writeFile(const QString& path, const QByteArray& content, const QDateTime& stamp) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(content);
    // The settings reader keeps a file it has seen while its size and time stamp stay the same.
    file.setFileTime(stamp, QFileDevice::FileModificationTime);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every missing value is stored back as its default, one file write each: a memory file system keeps that
    // cheap.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/lumora-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/lumora-fuzz-XXXXXX"));
    static const bool once = [] {
        qputenv("LUMORA_SETTINGS_DIR", dir.path().toLocal8Bit());
        return true;
    }();
    Q_UNUSED(once);
    static qint64 run = 0;
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1000000000 + ++run);
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    writeFile(dir.filePath(QStringLiteral("HKEY_CURRENT_USER.ini")), content, stamp);
    writeFile(dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.ini")), content, stamp);

    CAppConfig app;
    app.Load();
    app.LanguageCode();
    app.Vendor();

    CDevices devices;
    devices.Load();
    // The first configurations as the shell applies them, and the first as `lumora --config NAME` reads it.
    int tried = 0;
    for (const CDevice& device : devices) {
        if (++tried > 3) break;
        CDriver driver;
        device.ApplyTo(driver);
    }
    if (devices.Count() > 0) {
        QCommandLineParser parser;
        parser.addOptions(ConnectionOptions::commandLineOptions());
        parser.parse({QStringLiteral("lumora"), QStringLiteral("--config"), devices.begin()->DisplayName});
        ConnectionOptions options;
        CDriver driver;
        if (ConnectionOptions::parse(parser, options, LNG_ENGLISH).isEmpty()) options.applyTo(driver);
    }
    return 0;
}
