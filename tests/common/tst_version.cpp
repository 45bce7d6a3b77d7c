/*
 * Checks that the version built from the major, minor and revision macros equals the full version
 * macro, and that the driver, the firmware and both executables report that same string; the
 * executables are run with --version and their trimmed output compared.
 */
#include <QProcess>
#include <QTest>

#include "CDriver.h"
#include "Firmware.h"
#include "LumoraVersion.h"

// Every module reports the one version the build gives the tool set.
class TestVersion : public QObject {
    Q_OBJECT

    static QString versionLine(const QString& program) {
        QProcess p;
        p.start(program, {"--version"});
        // A program still running after 60 seconds yields a marker text, so the comparison fails
        // instead of the test hanging.
        if (!p.waitForFinished(60000)) return "<no end>";
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private slots:
    void everyModuleReportsTheBuildsVersion() {
        const QString version = QStringLiteral("%1.%2.%3")
                                    .arg(LUMORA_VERSION_MAJOR)
                                    .arg(LUMORA_VERSION_MINOR)
                                    .arg(LUMORA_VERSION_REVISION);
        QCOMPARE(version, QString(LUMORA_VERSION));
        CDriver driver;
        QCOMPARE(driver.GetDriverInfo(DRI_VERSION), version);
        QCOMPARE(Firmware::Version(), version);
        QCOMPARE(versionLine(QStringLiteral(LUMORA_PATH)), "lumora " + version);
        QCOMPARE(versionLine(QStringLiteral(DEVSIM_PATH)), "lumora-devsim " + version);
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
