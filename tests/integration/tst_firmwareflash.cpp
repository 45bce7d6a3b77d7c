// Writing firmware over the real serial path: the driver and its loader on the pseudo-terminal of a
// lumora-devsim process, both boot-loader generations, an instrument that answers nothing and a line that
// goes down in the middle of the stream.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "Devsim.h"
#include "FirmwareFixture.h"
#include "Language.h"
#include "QtSerialPort.h"

namespace {

using Fixture = FirmwareFixture;

QJsonObject readJson(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestFirmwareFlash : public QObject {
    Q_OBJECT

private slots:
    void fullDownload_data();
    void fullDownload();
    void silentInstrument();
    void lineGoesDownMidStream();
    void loaderLeftAtHighSpeed();
    void loaderLeftInsideABlock_data();
    void loaderLeftInsideABlock();

private:
    QTemporaryDir mDir;
};

void TestFirmwareFlash::fullDownload_data() {
    QTest::addColumn<QStringList>("devsim");
    QTest::addColumn<int>("generation");

    // The line check loses whatever the host sends at the wrong speed, so the switch to 38400 and back has
    // to happen on both ends.
    QTest::newRow("generation 2 at high speed") << QStringList{"--model", "2600", "--check-line-speed"} << 2;
    QTest::newRow("generation 1") << QStringList{"--fbl-version", "1.50", "--check-line-speed"} << 1;
}

void TestFirmwareFlash::fullDownload() {
    QFETCH(QStringList, devsim);
    QFETCH(int, generation);

    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString state = mDir.filePath(tag + QStringLiteral(".json"));
    const QString flash = mDir.filePath(tag + QStringLiteral(".flash"));
    const QString file = mDir.filePath(tag + QStringLiteral(".a20"));
    const auto image = Fixture::image("HRV-2600 2.07", 0x4000 + 0x1234);
    QVERIFY(Fixture::write(file, Fixture::sRecords(image)));

    Devsim sim;
    QVERIFY2(sim.start(devsim + QStringList{"--state", state, "--flash-dump", flash}),
             qPrintable(sim.errorString()));
    CDriver driver;
    QSignalSpy driverErrors(&driver, &CDriver::Error);
    driver.setComPort(sim.port());
    driver.setComInitializeTimeoOut(300);
    QCOMPARE(driver.OpenPort(), int(OPS_OK));

    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    QSignalSpy errors(loader.get(), &CFlashBootLoader::Error);
    QSignalSpy statuses(loader.get(), &CFlashBootLoader::DownloadStatus);
    QVERIFY(loader->Download(file));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(statuses.last().at(0).toInt(), int(DLST_COMPLETE));
    QCOMPARE(driver.GetShortVersion(), QStringLiteral("HRV-2600 2.07"));
    driver.ClosePort();
    sim.stop();

    QCOMPARE(readAll(flash), Fixture::flat(image, 0x80000));
    const QJsonObject bootLoader = readJson(state).value(QStringLiteral("bootLoader")).toObject();
    QCOMPARE(bootLoader.value(QStringLiteral("generation")).toInt(), generation);
    const QJsonArray writes = bootLoader.value(QStringLiteral("flashWrites")).toArray();
    QVERIFY(writes.size() >= 2);
    // Everything else went in first; the head block, which makes the application runnable, came last.
    QCOMPARE(writes.last().toArray(), (QJsonArray{0x4000, 0x4020}));
    for (qsizetype i = 0; i + 1 < writes.size(); ++i) QVERIFY(writes[i].toArray().at(0).toInt() >= 0x4010);
    QCOMPARE(driverErrors.count(), 0);
}

void TestFirmwareFlash::silentInstrument() {
    const QString file = mDir.filePath(QStringLiteral("silent.a20"));
    QVERIFY(Fixture::write(file, Fixture::sRecords(Fixture::image("HRV-F1 1.12", 0x4200))));
    Devsim sim;
    QVERIFY2(sim.start({QStringLiteral("--silent")}), qPrintable(sim.errorString()));
    // Nothing answers, so no driver would open the line: the loader gets a port of its own.
    auto clock = std::make_shared<SystemClock>();
    auto port = std::make_shared<QtSerialPort>(clock);
    port->setPortNumber(sim.port());
    port->setSettings(QStringLiteral("19200,n,8,1"));
    port->setOpen(true);
    CFlashBootLoader loader(port, clock, LNG_ENGLISH);
    QSignalSpy statuses(&loader, &CFlashBootLoader::DownloadStatus);

    QVERIFY(!loader.Download(file));
    QCOMPARE(loader.DownloadError(), int(DLES_FBL_NOT_SUPPORTED));
    QCOMPARE(statuses.last().at(0).toInt(), int(DLST_FAILED));
    QCOMPARE(statuses.last().at(2).toInt(), int(DLES_FBL_NOT_SUPPORTED));
    QCOMPARE(port->settings(), QStringLiteral("19200,n,8,1"));
}

void TestFirmwareFlash::lineGoesDownMidStream() {
    const QString file = mDir.filePath(QStringLiteral("cut.a20"));
    QVERIFY(Fixture::write(file, Fixture::sRecords(Fixture::image("HRV-2600 2.07", 0x4000 + 0x4000))));
    Devsim sim;
    QVERIFY2(sim.start({QStringLiteral("--model"), QStringLiteral("2600"), QStringLiteral("--hang-up-after"),
                        QStringLiteral("100")}),
             qPrintable(sim.errorString()));
    CDriver driver;
    driver.setComPort(sim.port());
    driver.setComInitializeTimeoOut(300);
    QCOMPARE(driver.OpenPort(), int(OPS_OK));
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    QSignalSpy errors(loader.get(), &CFlashBootLoader::Error);
    QSignalSpy statuses(loader.get(), &CFlashBootLoader::DownloadStatus);

    // The download ends by itself, through a failing port or the loader's own checks, and never completes.
    QVERIFY(!loader->Download(file));
    const bool portFailed = !errors.isEmpty() && errors.first().at(2).toString() == QLatin1String("Download");
    const bool reported = statuses.last().at(0).toInt() == DLST_FAILED;
    QVERIFY2(portFailed || reported, "the cut line went unnoticed");
    for (const QList<QVariant>& status : statuses) QVERIFY(status.at(0).toInt() != DLST_COMPLETE);
    driver.ClosePort();
}

void TestFirmwareFlash::loaderLeftAtHighSpeed() {
    // A download at high speed fails on a line that loses a few bytes; the boot loader stays at 38400 and
    // makes garbage of what arrives at the configured speed. Opening for a firmware update finds it all the
    // same, and the retry writes the firmware without a power cycle.
    const QString file = mDir.filePath(QStringLiteral("retry.a20"));
    const auto image = Fixture::image("HRV-2600 2.07", 0x4000 + 0x2000);
    QVERIFY(Fixture::write(file, Fixture::sRecords(image)));
    const QString state = mDir.filePath(QStringLiteral("retry.json"));
    Devsim sim;
    QVERIFY2(sim.start({"--model", "2600", "--check-line-speed", "--lose-bytes", "2000:5", "--state", state}),
             qPrintable(sim.errorString()));
    {
        CDriver driver;
        driver.setComPort(sim.port());
        driver.setComInitializeTimeoOut(300);
        QCOMPARE(driver.OpenPortForFirmwareUpdate(), int(OPS_OK));
        QVERIFY(!driver.GetFlashBootLoaderObject()->Download(file));
        driver.ClosePort();
    }
    CDriver driver;
    driver.setComPort(sim.port());
    driver.setComInitializeTimeoOut(300);
    QCOMPARE(driver.OpenPortForFirmwareUpdate(), int(OPS_NO_FIRMWARE));
    QVERIFY(driver.ComPortOpen());
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    QVERIFY(loader->Download(file));
    QVERIFY(loader->lastOutcome().verified);
    QCOMPARE(driver.GetShortVersion(), QStringLiteral("HRV-2600 2.07"));
    driver.ClosePort();
    sim.stop();
    const QJsonObject s = readJson(state);
    QCOMPARE(s.value(QStringLiteral("mode")).toString(), QStringLiteral("application"));
    QCOMPARE(s.value(QStringLiteral("lineSpeed")).toInt(), 19200);
}

void TestFirmwareFlash::loaderLeftInsideABlock_data() {
    QTest::addColumn<bool>("highSpeed");
    QTest::newRow("at the normal speed") << false;
    QTest::newRow("at high speed") << true;
}

void TestFirmwareFlash::loaderLeftInsideABlock() {
    QFETCH(bool, highSpeed);

    // A program that ended in the middle of a block leaves the boot loader waiting for the rest of it; the
    // next run's first bytes must not be taken for flash data.
    const QString file = mDir.filePath(QStringLiteral("resync.a20"));
    const auto image = Fixture::image("HRV-2600 2.07", 0x4000 + 0x1000);
    QVERIFY(Fixture::write(file, Fixture::sRecords(image)));
    const QString flash = mDir.filePath(QStringLiteral("resync.flash"));
    Devsim sim;
    QVERIFY2(sim.start({"--model", "2600", "--boot-monitor", "--check-line-speed", "--flash-dump", flash}),
             qPrintable(sim.errorString()));
    {
        auto clock = std::make_shared<SystemClock>();
        QtSerialPort port(clock);
        port.setPortNumber(sim.port());
        port.setSettings(QStringLiteral("19200,n,8,1"));
        port.setOpen(true);
        port.write(highSpeed ? "Y" : "X");
        clock->sleepMs(200);
        if (highSpeed) port.setSettings(QStringLiteral("38400,N,8,1"));
        port.write(QByteArray("A\0\x40\x10\r", 5));
        clock->sleepMs(200);
        port.write("Q" + QByteArray(7, '\x5A'));  // 7 of the block's 16 bytes
        clock->sleepMs(200);
        port.setOpen(false);
    }
    CDriver driver;
    driver.setComPort(sim.port());
    driver.setComInitializeTimeoOut(300);
    QCOMPARE(driver.OpenPortForFirmwareUpdate(), int(OPS_NO_FIRMWARE));
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    QVERIFY2(loader->Download(file), qPrintable(loader->lastOutcome().message()));
    QCOMPARE(driver.GetShortVersion(), QStringLiteral("HRV-2600 2.07"));
    driver.ClosePort();
    sim.stop();
    QCOMPARE(readAll(flash), Fixture::flat(image, 0x80000));
}

QTEST_GUILESS_MAIN(TestFirmwareFlash)
#include "tst_firmwareflash.moc"
