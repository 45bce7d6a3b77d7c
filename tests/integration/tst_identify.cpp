// Opening and identifying an instrument over the real serial path: QSerialPort on the pseudo-terminal of a
// lumora-devsim process, once through the driver directly and once through the lumora program.

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CDriver.h"
#include "Devsim.h"

namespace {

// Keeps the silent and no-firmware cases quick: every probe waits this long for a reply.
constexpr int kInitTimeoutMs = 200;

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs lumora to its end; false (with the reason in `why`) when it did not finish normally.
bool runLumora(const QStringList& arguments, CliResult& result, QString& why) {
    QProcess process;
    process.start(QStringLiteral(LUMORA_PATH), arguments);
    if (!process.waitForFinished(kProcessGuardMs) || process.exitStatus() != QProcess::NormalExit) {
        why = QStringLiteral("lumora did not finish normally: ") + process.errorString();
        process.kill();
        process.waitForFinished();
        return false;
    }
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return true;
}

// "key: value" lines in the order they appear; the value may be empty.
QList<std::pair<QString, QString>> fieldsOf(const QString& text) {
    QList<std::pair<QString, QString>> fields;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        fields.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return fields;
}

QByteArrayList commandLines(const QByteArray& log) {
    QByteArrayList lines = log.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the final line end
    return lines;
}

// Every identification prints the same keys, in this order, whatever the outcome.
const QStringList kIdentifyKeys{
    QStringLiteral("status"),
    QStringLiteral("device"),
    QStringLiteral("serial-number"),
    QStringLiteral("company-name"),
    QStringLiteral("manufacturer-name"),
    QStringLiteral("long-version"),
    QStringLiteral("short-version"),
    QStringLiteral("firmware-version"),
    QStringLiteral("minimum-firmware"),
    QStringLiteral("firmware-error"),
    QStringLiteral("firmware-v2"),
};

// The short version of a beta firmware separates model and version by a sharp s (one byte, 0xDF, on the
// wire).
const QString kBetaVersion = QStringLiteral("2630_\u00DF2.20");

}  // namespace

class TestIdentify : public QObject {
    Q_OBJECT

private slots:
    void driverOpensPort_data();
    void driverOpensPort();
    void lumoraIdentifies_data();
    void lumoraIdentifies();
    void lumoraWithoutInstrument_data();
    void lumoraWithoutInstrument();
};

void TestIdentify::driverOpensPort_data() {
    QTest::addColumn<QStringList>("devsim");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("firmwareError");
    QTest::addColumn<bool>("firmwareV2");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("firmwareAvailable");
    QTest::addColumn<QStringList>("invalidFirmware");  // arguments of the InvalidFirmware signals
    QTest::addColumn<QByteArrayList>("commands");      // as the instrument received them

    const QByteArrayList identified{"", "GS", "GV 1", "GV 1"};

    QTest::newRow("current firmware") << QStringList{} << int(OPS_OK) << "HRV 2100+" << int(FW_OK) << false
                                      << "0.24" << true << true << QStringList{} << identified;
    QTest::newRow("out-dated 2600") << QStringList{"--model", "2600", "--short-version", "HRV-2600 2.01"}
                                    << int(OPS_WRONG_FIRMWARE) << "HRV 2600" << int(FW_OUT_DATED) << true
                                    << "2.03" << true << true << QStringList{"2.01"} << identified;
    QTest::newRow("beta 2630") << QStringList{"--model", "2630", "--short-version", kBetaVersion}
                               << int(OPS_WRONG_FIRMWARE) << "HPV 2630" << int(FW_BETA) << true << "2.19"
                               << true << true << QStringList{"2.20"} << identified;
    QTest::newRow("unknown model") << QStringList{"--short-version", "XYZ-1 1.00"} << int(OPS_WRONG_FIRMWARE)
                                   << "?????" << int(FW_NONE) << false << "" << true << true
                                   << QStringList{"1.00"} << identified;
    // The port stays open so that firmware can be loaded; only the monitor probe got an answer.
    QTest::newRow("boot monitor only")
        << QStringList{"--boot-monitor"} << int(OPS_NO_FIRMWARE) << "?????" << int(FW_NONE) << false << ""
        << true << false << QStringList{} << QByteArrayList{"", "M"};
    // The monitor probe goes out without a terminator, so an application only ever sees the empty command.
    QTest::newRow("silence") << QStringList{"--silent"} << int(OPS_COMMUNICATION_ERROR) << "?????"
                             << int(FW_NONE) << false << "" << false << true << QStringList{}
                             << QByteArrayList{""};
    // The garbled reply to the empty command makes the driver send it once more.
    QTest::newRow("garbled first reply")
        << QStringList{"--garble", "1"} << int(OPS_OK) << "HRV 2100+" << int(FW_OK) << false << "0.24" << true
        << true << QStringList{} << QByteArrayList{"", "", "GS", "GV 1", "GV 1"};
}

void TestIdentify::driverOpensPort() {
    QFETCH(QStringList, devsim);
    QFETCH(int, status);
    QFETCH(QString, device);
    QFETCH(int, firmwareError);
    QFETCH(bool, firmwareV2);
    QFETCH(QString, minimum);
    QFETCH(bool, portOpen);
    QFETCH(bool, firmwareAvailable);
    QFETCH(QStringList, invalidFirmware);
    QFETCH(QByteArrayList, commands);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("commands.log"));
    Devsim sim;
    QVERIFY2(sim.start(devsim + QStringList{QStringLiteral("--command-log"), log}),
             qPrintable(sim.errorString()));

    CDriver driver;
    QSignalSpy invalidSpy(&driver, &CDriver::InvalidFirmware);
    QSignalSpy errorSpy(&driver, &CDriver::Error);
    driver.setComPort(sim.port());
    driver.setComInitializeTimeoOut(kInitTimeoutMs);

    QCOMPARE(driver.OpenPort(), status);
    QCOMPARE(driver.GetDriverInfo(DRI_DEVICE_NAME), device);
    QCOMPARE(driver.FirmwareError(), firmwareError);
    QCOMPARE(driver.FirmwareV2(), firmwareV2);
    QCOMPARE(driver.GetDriverInfo(DRI_FIRMWARE), minimum);
    QCOMPARE(driver.ComPortOpen(), portOpen);
    QCOMPARE(driver.FirmwareAvailable(), firmwareAvailable);

    QStringList detected;
    for (const QList<QVariant>& arguments : invalidSpy) detected << arguments.at(0).toString();
    QCOMPARE(detected, invalidFirmware);
    QCOMPARE(errorSpy.count(), 0);

    // Every command above got its reply or timed out long before this point, so the log is complete.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(commandLines(file.readAll()), commands);
}

void TestIdentify::lumoraIdentifies_data() {
    QTest::addColumn<QStringList>("devsim");
    QTest::addColumn<QStringList>("options");  // for lumora, besides --port and --init-timeout
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("fields");           // expected "key: value" lines
    QTest::addColumn<QStringList>("messageContains");  // texts stderr must carry
    QTest::addColumn<QString>("messageLacks");         // a text stderr must not carry
    QTest::addColumn<bool>("quiet");                   // stderr must be empty

    QTest::newRow("current firmware")
        << QStringList{} << QStringList{} << 0
        << QStringList{"status: OK",
                       "device: HRV 2100+",
                       "serial-number: 352100101",
                       "company-name: Kavell GmbH",
                       "manufacturer-name: Kavell GmbH",
                       "long-version: Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02",
                       "short-version: HRV-F1 1.12",
                       "firmware-version: 1.12",
                       "minimum-firmware: 0.24",
                       "firmware-error: OK",
                       "firmware-v2: no"}
        << QStringList{} << QString() << true;
    QTest::newRow("out-dated 2600")
        << QStringList{"--model", "2600", "--short-version", "HRV-2600 2.01"} << QStringList{} << 1
        << QStringList{"status: WRONG_FIRMWARE",       "device: HRV 2600",       "serial-number: 352100101",
                       "short-version: HRV-2600 2.01", "firmware-version: 2.01", "minimum-firmware: 2.03",
                       "firmware-error: OUT_DATED",    "firmware-v2: yes"}
        << QStringList{"out-dated firmware", "2.03"} << QString() << false;
    QTest::newRow("beta 2630")
        << QStringList{"--model", "2630", "--short-version", kBetaVersion} << QStringList{} << 1
        << QStringList{"status: WRONG_FIRMWARE", "device: HPV 2630",       "short-version: " + kBetaVersion,
                       "firmware-version: 2.20", "minimum-firmware: 2.19", "firmware-error: BETA",
                       "firmware-v2: yes"}
        << QStringList{"beta version", "2.20"} << QString() << false;
    QTest::newRow("unknown model") << QStringList{"--short-version", "XYZ-1 1.00"} << QStringList{} << 1
                                   << QStringList{"status: WRONG_FIRMWARE",    "device: ?????",
                                                  "short-version: XYZ-1 1.00", "minimum-firmware: ",
                                                  "firmware-error: NONE",      "firmware-v2: no"}
                                   << QStringList{"No firmware found"} << QString() << false;
    // Nothing is asked of an instrument without firmware, and the loader is what the user needs, not a
    // message.
    QTest::newRow("boot monitor only")
        << QStringList{"--boot-monitor"} << QStringList{} << 1
        << QStringList{"status: NO_FIRMWARE", "device: ?????",
                       "serial-number: ", "short-version: ", "firmware-error: NONE"}
        << QStringList{} << QString() << true;
    QTest::newRow("silence") << QStringList{"--silent"} << QStringList{} << 1
                             << QStringList{"status: COMMUNICATION_ERROR", "device: ?????",
                                            "serial-number: ", "firmware-error: NONE"}
                             << QStringList{"Unable to communicate"} << QString() << false;
    QTest::newRow("silence, German") << QStringList{"--silent"} << QStringList{"--language", "de"} << 1
                                     << QStringList{"status: COMMUNICATION_ERROR"} << QStringList{}
                                     << "Unable to communicate" << false;
    QTest::newRow("garbled first reply")
        << QStringList{"--garble", "1"} << QStringList{} << 0
        << QStringList{"status: OK", "device: HRV 2100+", "serial-number: 352100101", "firmware-error: OK"}
        << QStringList{} << QString() << true;
}

void TestIdentify::lumoraIdentifies() {
    QFETCH(QStringList, devsim);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, messageContains);
    QFETCH(QString, messageLacks);
    QFETCH(bool, quiet);

    Devsim sim;
    QVERIFY2(sim.start(devsim), qPrintable(sim.errorString()));

    CliResult result;
    QString why;
    QVERIFY2(runLumora(QStringList{"identify", "--port", sim.port(), "--init-timeout",
                                   QString::number(kInitTimeoutMs)} +
                           options,
                       result, why),
             qPrintable(why));
    QCOMPARE(result.exitCode, exitCode);

    const auto printed = fieldsOf(result.out);
    QStringList keys;
    QMap<QString, QString> values;
    for (const auto& [key, value] : printed) {
        keys << key;
        values.insert(key, value);
    }
    QCOMPARE(keys, kIdentifyKeys);
    for (const auto& [key, value] : fieldsOf(fields.join(QLatin1Char('\n'))))
        QCOMPARE(key + ": " + values.value(key), key + ": " + value);

    if (quiet) {
        QCOMPARE(result.err, QString());
        return;
    }
    QVERIFY(!result.err.trimmed().isEmpty());
    for (const QString& text : messageContains) QVERIFY2(result.err.contains(text), qPrintable(result.err));
    if (!messageLacks.isEmpty()) QVERIFY2(!result.err.contains(messageLacks), qPrintable(result.err));
}

void TestIdentify::lumoraWithoutInstrument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("no port, no simulation") << QStringList{"identify"} << 2 << QStringList{};
    QTest::newRow("unknown command") << QStringList{"bogus"} << 2 << QStringList{};
    // A simulated instrument is never identified, so its model stays unknown.
    QTest::newRow("simulation") << QStringList{"identify", "--simulation"} << 0
                                << QStringList{"status: OK", "serial-number: 352100101", "device: ?????"};
}

void TestIdentify::lumoraWithoutInstrument() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, fields);

    CliResult result;
    QString why;
    QVERIFY2(runLumora(arguments, result, why), qPrintable(why));
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode != 0) {
        // A usage error explains itself and prints no identification.
        QVERIFY(!result.err.trimmed().isEmpty());
        QCOMPARE(result.out, QString());
        return;
    }
    QMap<QString, QString> values;
    for (const auto& [key, value] : fieldsOf(result.out)) values.insert(key, value);
    for (const auto& [key, value] : fieldsOf(fields.join(QLatin1Char('\n'))))
        QCOMPARE(key + ": " + values.value(key), key + ": " + value);
}

QTEST_GUILESS_MAIN(TestIdentify)
#include "tst_identify.moc"
