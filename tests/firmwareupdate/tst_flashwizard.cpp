// The firmware wizard as the operator meets it: offscreen, against the virtual instrument on a
// pseudo-terminal and an update server on the loopback interface, with every message answered by a script.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AddIn.h"
#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "CRegistry.h"
#include "Devsim.h"
#include "FirmwareFixture.h"
#include "Language.h"
#include "LibraryLanguage.h"
#include "LoopbackServer.h"
#include "ScriptedMessagePresenter.h"
#include "SettingsFolder.h"
#include "StepList.h"
#include "frmMain.h"

using namespace LumoraFirmwareUpdate;

namespace {

// Returns an empty array when the file cannot be opened, so a missing trace or dump fails the
// comparison instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes one text setting under the wizard's base path, at the user's root or the installer's.
void storeSetting(REG_ROOT_KEY root, const QString& name, const QString& value) {
    CRegistry r;
    r.setRootKey(root);
    r.setBasePath(CAppConfig::BasePath());
    r.SaveString({}, name, value);
}

// One instrument, its driver and a wizard over them.
class Rig {
public:
    // Starts the simulator with its state and flash-dump files in the test's folder, then opens
    // the driver on the simulator's port for a firmware update. If the simulator does not start,
    // the constructor stops early and leaves openStatus at -1 with the driver unopened, which is
    // why every case checks started first. The firmware folder is stored as the user's output
    // path, so the wizard's search looks there.
    explicit Rig(QTemporaryDir& dir, const QStringList& devsim) : mDir(dir) {
        state = dir.filePath(QStringLiteral("state.json"));
        flash = dir.filePath(QStringLiteral("flash.bin"));
        firmwareFolder = dir.filePath(QStringLiteral("Firmware/"));
        QDir().mkpath(firmwareFolder);
        started = sim.start(
            devsim + QStringList{QStringLiteral("--state"), state, QStringLiteral("--flash-dump"), flash});
        if (!started) return;
        driver.setComPort(sim.port());
        driver.setComInitializeTimeoOut(300);
        // Tracing is on so the boot-loader dialogue reaches TraceSend and the trace file.
        driver.setTrace(true);
        // The shell gives the driver the operator's language, as the add-in's.
        driver.setLanguage(LibraryLanguage::current());
        // The status is kept for comparison: OPS_OK while firmware runs, OPS_NO_FIRMWARE in the
        // boot monitor.
        openStatus = driver.OpenPortForFirmwareUpdate();
        storeSetting(HKEY_CURRENT_USER, QStringLiteral("OutputPath"), firmwareFolder);
    }

    // The wizard opened on the instrument; `url` becomes the installer's update address.
    frmMain& open(const QString& url = {}) {
        // A non-empty url is stored at the machine root, the only place the wizard reads its
        // update address from.
        if (!url.isEmpty()) storeSetting(HKEY_LOCAL_MACHINE, QStringLiteral("LiveUpdateURL"), url);
        // Messages go to the scripted presenter, so none blocks on a dialogue and each can be
        // counted in presenter.shown.
        environment.presenter = &presenter;
        // Control is never held, so a stored SkipStep1 is honoured.
        environment.controlHeld = [] { return false; };
        environment.libraryFolder = mDir.path();
        environment.documentsFolder = mDir.path();
        // Short pauses keep the closing steps of a download quick.
        environment.completionPauseMs = 50;
        environment.finalPauseMs = 50;
        wizard = std::make_unique<frmMain>(environment);
        // The page spy is made before the wizard is shown, so the pages it passes while opening
        // are recorded; because it is remade on each open, it holds only the current wizard's
        // pages.
        pages = std::make_unique<QSignalSpy>(wizard.get(), &frmMain::PageChanged);
        wizard->ShowNonModal(&driver);
        return *wizard;
    }

    QString writeFirmware(const QString& name, const QByteArray& identification) {
        // The image is kept so it can be compared with the flash dump after the download.
        image = FirmwareFixture::image(identification, 0x4000 + 0x1234);
        const QString path = QDir(firmwareFolder).filePath(name);
        FirmwareFixture::write(path, FirmwareFixture::sRecords(image));
        return path;
    }

    template <typename T>
    T* child(const char* name) const {
        // Looks up a widget by object name and returns null when the wizard has no such child.
        return wizard->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* button) const { child<QPushButton>(button)->click(); }
    QList<int> visited() const {
        QList<int> list;
        // Gives the page numbers, counted from 1 for the welcome page, in the order PageChanged
        // reported them; for example {1, 2, 3, 4} is welcome, firmware, search and selection.
        for (const QList<QVariant>& args : *pages) list << args.at(0).toInt();
        return list;
    }
    // The instrument's flash as it stands once the simulator has ended.
    QByteArray flashAfterStop() {
        // The driver closes the port before the simulator stops, and only then is the dump read.
        driver.ClosePort();
        sim.stop();
        return readAll(flash);
    }

    // Holds a reference, so the Rig must not outlive the temporary folder it was given.
    QTemporaryDir& mDir;
    QString state, flash, firmwareFolder;
    bool started = false;
    qint32 openStatus = -1;
    // Members are destroyed in reverse order, so the page spy and the wizard go before the driver
    // they use, and the driver goes before the simulator behind its port.
    Devsim sim;
    CDriver driver;
    ScriptedMessagePresenter presenter;
    WizardEnvironment environment;
    std::unique_ptr<frmMain> wizard;
    std::unique_ptr<QSignalSpy> pages;
    QMap<qint64, QByteArray> image;
};

}  // namespace

class TestFlashWizard : public QObject {
    Q_OBJECT

    SettingsFolder mSettings;

private slots:
    // Every case starts in German; cleanup restores German after the cases that change the
    // language.
    void initTestCase() { LibraryLanguage::set(LNG_GERMAN); }
    // Each case gets an empty settings folder.
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { LibraryLanguage::set(LNG_GERMAN); }

    void updateFromTheFirmwareFolder_data() {
        QTest::addColumn<QStringList>("devsim");
        QTest::addColumn<QByteArray>("identification");
        // Both boot-loader generations must end with the same flash as the written image.
        QTest::newRow("boot loader generation 2")
            << QStringList{"--model", "2600"} << QByteArray("HRV-2600 2.07");
        QTest::newRow("boot loader generation 1")
            << QStringList{"--fbl-version", "1.50"} << QByteArray("HRV-F1 1.20");
    }
    void updateFromTheFirmwareFolder() {
        QFETCH(QStringList, devsim);
        QFETCH(QByteArray, identification);
        QTemporaryDir dir;
        Rig rig(dir, devsim);
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        QCOMPARE(rig.openStatus, qint32(OPS_OK));
        const QString file = rig.writeFirmware(QStringLiteral("update.a20"), identification);
        const QString traceFile = dir.filePath(QStringLiteral("trace.log"));
        // The trace file is set before the wizard opens, so the whole download lands in it.
        rig.driver.setTraceFileName(traceFile);
        QSignalSpy sent(&rig.driver, &CDriver::TraceSend);
        frmMain& wizard = rig.open();
        // With no stored SkipStep1, the wizard opens on the welcome page in the shell's German.
        QCOMPARE(wizard.currentPage(), int(PageWelcome));
        QCOMPARE(rig.child<QLabel>("lblTitle")->text(), QStringLiteral("Firmware-Update-Assistent"));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Firmware-Update"));

        // Next from the welcome page shows the instrument's firmware as the driver reports it.
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageFirmware));
        QCOMPARE(rig.child<QLabel>("lblShortVersion")->text(), rig.driver.GetShortVersion());
        QVERIFY(rig.child<QLabel>("lblLongVersion")->text().contains(rig.driver.GetShortVersion()));
        QVERIFY(!rig.child<QLabel>("lblBootLoader")->text().isEmpty());
        QVERIFY(rig.child<QPushButton>("cmdForward")->isEnabled());

        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        // Page 3, the search, is passed without a click, and the selection page is reached with
        // the found file already chosen.
        QCOMPARE(rig.visited(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(rig.child<QLabel>("lblFoundFile")->text(), QString::fromLatin1(identification));
        QVERIFY(rig.child<QRadioButton>("optExisting")->isChecked());
        // No update address is stored, so the internet option stays off.
        QVERIFY(!rig.child<QRadioButton>("optInternet")->isEnabled());

        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageCheckback));
        QCOMPARE(rig.child<QLabel>("lblNewVersion")->text(), QString::fromLatin1(identification));
        QVERIFY(rig.child<QLabel>("lblDowngrade")->isHidden());

        const qsizetype sentBefore = sent.count();
        // While the download runs every button is locked and Escape does nothing.
        int unlockedDuringDownload = 0, statusUpdates = 0;
        // Each intermediate progress value counts as a status update and checks that no button is
        // enabled; the first one also presses Escape, which must not close the wizard.
        connect(rig.child<QProgressBar>("pbrDownload"), &QProgressBar::valueChanged, &wizard, [&](int value) {
            // 0 and 100 are skipped as the bar's start and end values.
            if (value == 0 || value == 100) return;
            ++statusUpdates;
            for (const char* b : {"cmdBack", "cmdForward", "cmdClose"})
                if (rig.child<QPushButton>(b)->isEnabled()) ++unlockedDuringDownload;
            if (statusUpdates == 1) QTest::keyClick(&wizard, Qt::Key_Escape);
        });
        // The click returns only after the download has run, which is why the checks follow it
        // directly.
        rig.click("cmdForward");
        QVERIFY(statusUpdates > 3);
        QCOMPARE(unlockedDuringDownload, 0);
        // The Escape pressed during the download left the wizard open.
        QVERIFY(!wizard.unloaded());
        QCOMPARE(wizard.currentPage(), int(PageFinished));
        QCOMPARE(rig.child<QProgressBar>("pbrDownload")->value(), 100);
        auto* steps = rig.child<StepList>("lstDownloadSteps");
        // All seven download steps are ticked, and the fifth, at index 4, shows the download as
        // complete.
        for (int i = 0; i < 7; ++i) QVERIFY2(steps->isTicked(i), qPrintable(QString::number(i)));
        QCOMPARE(steps->text(4), QStringLiteral("Download (100 %)"));
        auto* close = rig.child<QPushButton>("cmdClose");
        QCOMPARE(close->text(), QStringLiteral("Schließen"));
        // After success only Close is left, as the default button with its German caption.
        QVERIFY(close->isEnabled() && close->isDefault());
        QVERIFY(!rig.child<QPushButton>("cmdForward")->isEnabled());
        QVERIFY(!rig.child<QPushButton>("cmdBack")->isEnabled());
        // The boot-loader dialogue reached the driver's trace, which the shell's monitor follows.
        QVERIFY(sent.count() > sentBefore + 10);
        // Once each in the trace file too.
        QCOMPARE(readAll(traceFile).count("  CMD: "), sent.count());
        // No message was shown on the way.
        QCOMPARE(rig.presenter.shown.size(), 0);

        close->click();
        QVERIFY(wizard.unloaded());
        // The simulator's flash must equal the written image laid flat, which proves the download
        // reached the instrument.
        QCOMPARE(rig.flashAfterStop(), FirmwareFixture::flat(rig.image, 0x80000));
        Q_UNUSED(file);
    }

    // An instrument in its boot monitor: nothing to ask it, any valid file of the family fits.
    void instrumentInItsBootMonitor() {
        QTemporaryDir dir;
        Rig rig(dir, {QStringLiteral("--boot-monitor")});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        // In the boot monitor the driver opens with OPS_NO_FIRMWARE and reports no firmware.
        QCOMPARE(rig.openStatus, qint32(OPS_NO_FIRMWARE));
        QVERIFY(!rig.driver.FirmwareAvailable());
        rig.writeFirmware(QStringLiteral("update.a20"), "HRV-F1 1.20");
        frmMain& wizard = rig.open();
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageFileInfo));
        // Without firmware the wizard skips the firmware page (2) and goes from the selection to
        // the file information page (6) rather than straight to checkback.
        QCOMPARE(rig.visited(), (QList<int>{1, 3, 4, 6}));
        // The file's identification is shown as its version.
        QCOMPARE(rig.child<QLabel>("lblVersion")->text(), QStringLiteral("HRV-F1 1.20"));
        QVERIFY(rig.child<QPushButton>("cmdForward")->isEnabled());
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageCheckback));
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageFinished));
        rig.click("cmdClose");
        QCOMPARE(rig.flashAfterStop(), FirmwareFixture::flat(rig.image, 0x80000));
    }

    // A download at high speed failed on a line that lost bytes and left the boot loader at its high speed:
    // the next opening finds it, and the wizard writes the firmware without a power cycle.
    void retryAfterALoaderLeftAtHighSpeed() {
        QTemporaryDir dir;
        Rig rig(dir, {"--model", "2600", "--check-line-speed", "--lose-bytes", "2000:5"});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        QCOMPARE(rig.openStatus, qint32(OPS_OK));
        rig.writeFirmware(QStringLiteral("retry.a20"), "HRV-2600 2.07");
        frmMain& first = rig.open();
        // Four clicks reach the download, which fails on the lossy line and ends on the error
        // page.
        for (int i = 0; i < 4; ++i) rig.click("cmdForward");
        QCOMPARE(first.currentPage(), int(PageError));
        rig.click("cmdClose");
        rig.driver.ClosePort();

        // Reopening finds the boot loader rather than the firmware.
        QCOMPARE(rig.driver.OpenPortForFirmwareUpdate(), qint32(OPS_NO_FIRMWARE));
        // The first wizard is destroyed before the second is made; open also remakes the page spy.
        rig.wizard.reset();
        frmMain& second = rig.open();
        for (int i = 0; i < 4; ++i) rig.click("cmdForward");
        // The second wizard skips the firmware page as in the boot monitor, then passes checkback
        // (8) and download (9) to finished (10).
        QCOMPARE(rig.visited(), (QList<int>{1, 3, 4, 6, 8, 9, 10}));
        QCOMPARE(second.currentPage(), int(PageFinished));
        QCOMPARE(rig.presenter.shown.size(), 0);
        rig.click("cmdClose");
        QCOMPARE(rig.flashAfterStop(), FirmwareFixture::flat(rig.image, 0x80000));
    }

    void useExistingVersionAndBack() {
        QTemporaryDir dir;
        Rig rig(dir, {QStringLiteral("--model"), QStringLiteral("2600")});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        // The name ends in .a20, so the folder search takes it despite the .fwb inside.
        rig.writeFirmware(QStringLiteral("update.fwb.a20"), "HRV-2600 2.07");
        frmMain& wizard = rig.open();
        rig.click("cmdForward");
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageCheckback));
        // Back from checkback returns to the selection, and Back again skips the search page and
        // lands on the firmware page.
        rig.click("cmdBack");
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        rig.click("cmdBack");
        QCOMPARE(wizard.currentPage(), int(PageFirmware));
        // Another file: the chooser's page wants an existing file before Next.
        rig.click("cmdForward");
        rig.child<QRadioButton>("optOtherFile")->setChecked(true);
        rig.click("cmdForward");
        // Choosing another file leads to the chooser's page.
        QCOMPARE(wizard.currentPage(), int(PageFile));
        auto* name = rig.child<QLineEdit>("txtFileName");
        name->setText(QStringLiteral("missing.a20"));
        // The name of a file that does not exist keeps Next disabled, and so does a wildcard
        // pattern.
        QVERIFY(!rig.child<QPushButton>("cmdForward")->isEnabled());
        name->setText(QStringLiteral("*.a20"));
        QVERIFY(!rig.child<QPushButton>("cmdForward")->isEnabled());
        const QString other = dir.filePath(QStringLiteral("elsewhere/other.a20"));
        QDir().mkpath(QFileInfo(other).path());
        // A valid file for another model is placed outside the firmware folder.
        QVERIFY(FirmwareFixture::write(
            other, FirmwareFixture::sRecords(FirmwareFixture::image("HPV-2630 2.20", 0x4200))));
        name->setText(other);
        QVERIFY(rig.child<QPushButton>("cmdForward")->isEnabled());
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageFileInfo));
        // Another model's firmware does not fit: explained, and no way on.
        QVERIFY(rig.child<QLabel>("lblFileInfoHeading")
                    ->text()
                    .startsWith(QStringLiteral("Die Datei other.a20 ist keine")));
        QVERIFY(!rig.child<QPushButton>("cmdForward")->isEnabled());
        // The file details stay hidden for a file that does not fit.
        QVERIFY(rig.child<QWidget>("fraFileInfo")->isHidden());
        rig.click("cmdBack");
        // Back from the file information returns to the selection, not to the chooser's page.
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        rig.click("cmdClose");
        QVERIFY(wizard.unloaded());
        // The chooser's folder became the firmware folder.
        CRegistry r;
        r.setBasePath(CAppConfig::BasePath());
        // Closing saved the chooser's folder as an absolute path with a trailing separator.
        QCOMPARE(r.LoadString({}, QStringLiteral("OutputPath"), {}),
                 QFileInfo(other).absolutePath() + QLatin1Char('/'));
    }

    void downgradeWarning_data() {
        QTest::addColumn<QByteArray>("identification");
        QTest::addColumn<bool>("warned");
        // The default simulated instrument runs HRV-F1 1.12, so only a strictly older file warns.
        QTest::newRow("older") << QByteArray("HRV-F1 1.10") << true;
        QTest::newRow("equal") << QByteArray("HRV-F1 1.12") << false;
        QTest::newRow("newer") << QByteArray("HRV-F1 1.20") << false;
    }
    void downgradeWarning() {
        QFETCH(QByteArray, identification);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        rig.writeFirmware(QStringLiteral("f.a20"), identification);
        frmMain& wizard = rig.open();
        rig.click("cmdForward");
        rig.click("cmdForward");
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageCheckback));
        // Label and icon show or hide together.
        QCOMPARE(!rig.child<QLabel>("lblDowngrade")->isHidden(), warned);
        QCOMPARE(!rig.child<QLabel>("imgDowngrade")->isHidden(), warned);
        QCOMPARE(rig.child<QLabel>("lblReplaceShort")->text(), QStringLiteral("HRV-F1 1.12"));
    }

    void internetSearch_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("requests");
        const QByteArray valid = FirmwareFixture::sRecords(FirmwareFixture::image("HRV-F1 1.30", 0x4200));
        auto answer = [](const char* fileName) {
            return QByteArray(
                       "0\r\nFirmware\r\nTitle=New "
                       "firmware\r\nVersion=1.30\r\nDescription=Faster\r\nFileName=") +
                   fileName + "\r\n";
        };
        QTest::newRow("new firmware")
            << answer("hrv130.a20") << valid
            << "Folgende neuere Version wurde im Internet gefunden:\r\n\r\nNew firmware\r\n"
               "Version 1.30\r\n\r\nFaster"
            << true << 2;
        // An answer of just 1 yields the no-newer-version text; nothing is downloaded, so there is
        // one request.
        QTest::newRow("none") << QByteArray("1") << QByteArray()
                              << "Es wurde keine neuere Version gefunden.  " << false << 1;
        // The answer names a file but the download is HTML, so it is rejected after two requests
        // and not kept.
        QTest::newRow("invalid download")
            << answer("hrv130.a20") << QByteArray("<html>no</html>")
            << "Die aus dem Internet geladene Datei ist ungültig. Bitte versuchen Sie "
               "es erneut."
            << false << 2;
        // A file name that climbs out of the folder is rejected before any download, so there is
        // only one request.
        QTest::newRow("hostile file name")
            << answer("../../evil.a20") << valid
            << "Die aus dem Internet geladene Datei ist ungültig. Bitte versuchen "
               "Sie es erneut."
            << false << 1;
    }
    void internetSearch() {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, file);
        QFETCH(QString, result);
        QFETCH(bool, next);
        QFETCH(int, requests);
        LoopbackServer server;
        QVERIFY(server.listen());
        // Every path not set otherwise gets the file bytes, and default.asp gets the answer.
        server.setReply({LoopbackServer::reply(file)});
        server.setReplyFor("default.asp", {LoopbackServer::reply(answer)});
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        // The server's address becomes the installer's update address, which enables the internet
        // option.
        frmMain& wizard = rig.open(server.url(QStringLiteral("/lumora")));
        rig.click("cmdForward");
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        // The firmware folder is empty, so there is no existing file to choose.
        QVERIFY(!rig.child<QRadioButton>("optExisting")->isEnabled());
        auto* internet = rig.child<QRadioButton>("optInternet");
        QVERIFY(internet->isEnabled());
        internet->setChecked(true);
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageInternet));
        // Next waits for a search.
        QVERIFY(!rig.child<QPushButton>("cmdForward")->isEnabled());
        rig.click("cmdSearchUpdate");
        auto* text = rig.child<QLabel>("lblInternetResult");
        QCOMPARE(text->text(), result);
        QVERIFY(!text->isHidden());
        // Once the search ends, its step list gives way to the result text.
        QVERIFY(rig.child<StepList>("lstInternetSteps")->isHidden());
        QCOMPARE(rig.child<QPushButton>("cmdForward")->isEnabled(), next);
        QVERIFY(rig.child<QPushButton>("cmdBack")->isEnabled());
        QCOMPARE(server.requests.size(), requests);
        // Nothing was written outside the firmware folder, and nothing unusable was kept in it.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil.a20"))));
        QVERIFY(!QFile::exists(QDir(rig.firmwareFolder).filePath(QStringLiteral("../../evil.a20"))));
        const QStringList kept = QDir(rig.firmwareFolder).entryList(QDir::Files);
        // Only a usable download stays, under the name the answer gave.
        QCOMPARE(kept, next ? QStringList{QStringLiteral("hrv130.a20")} : QStringList{});
        if (next) {
            rig.click("cmdForward");
            QCOMPARE(wizard.currentPage(), int(PageCheckback));
            // The checkback page shows the version from the answer, not the identification inside
            // the file.
            QCOMPARE(rig.child<QLabel>("lblNewVersion")->text(), QStringLiteral("1.30"));
            QVERIFY(rig.child<QLabel>("lblDowngrade")->isHidden());
        }
    }

    void downloadFailureEndsOnTheErrorPage() {
        QTemporaryDir dir;
        Rig rig(dir,
                {QStringLiteral("--model"), QStringLiteral("2600"), QStringLiteral("--blank-check-fails")});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        rig.writeFirmware(QStringLiteral("update.a20"), "HRV-2600 2.07");
        frmMain& wizard = rig.open();
        rig.click("cmdForward");
        rig.click("cmdForward");
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageCheckback));
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageError));
        const auto loader = rig.driver.GetFlashBootLoaderObject();
        QCOMPARE(rig.child<QLabel>("lblErrorDescription")->text(),
                 loader->GetDownloadErrorText(DLES_FLASH_NOT_ERASED));
        auto* close = rig.child<QPushButton>("cmdClose");
        // The closing button is enabled and default, with its German caption.
        QVERIFY(close->isEnabled() && close->isDefault());
        QCOMPARE(close->text(), QStringLiteral("Schließen"));
        QCOMPARE(rig.presenter.shown.size(), 0);
        close->click();
        QVERIFY(wizard.unloaded());
    }

    // The line goes down in the middle of the stream: either the loader's error is told and the wizard
    // closes, or the error page shows; the window survives its loader's failure either way.
    void lineGoesDownDuringTheDownload() {
        QTemporaryDir dir;
        Rig rig(dir, {"--model", "2600", "--hang-up-after", "5"});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        rig.writeFirmware(QStringLiteral("cut.a20"), "HRV-2600 2.07");
        frmMain& wizard = rig.open();
        for (int i = 0; i < 4; ++i) rig.click("cmdForward");
        QVERIFY(wizard.currentPage() != PageFinished);
        // Either outcome is accepted, and the log line records which one happened.
        qInfo() << (rig.presenter.shown.isEmpty() ? "error page" : "message and closed");
        if (rig.presenter.shown.isEmpty()) {
            QCOMPARE(wizard.currentPage(), int(PageError));
        } else {
            // 171 is the number the wizard's message carries when the driver fails, as in
            // driverErrorClosesTheWizard and lineGoneOnTheFirmwarePage.
            QCOMPARE(rig.presenter.shown[0].number, 171);
            QVERIFY(wizard.unloaded());
        }
    }

    // Escape is the closing button; Enter is Next; the welcome page's box is remembered.
    void keyboardAndSkipStep1() {
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        frmMain& wizard = rig.open();
        // Key events need an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        rig.child<QCheckBox>("chkSkip1")->setChecked(true);
        // Return acts as Next, and the ticked box is saved when the wizard closes.
        QTest::keyClick(&wizard, Qt::Key_Return);
        QCOMPARE(wizard.currentPage(), int(PageFirmware));
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(wizard.unloaded());
        QVERIFY(wizard.config().SkipStep1());

        // Opened again: it starts on the instrument's firmware.
        rig.wizard.reset();
        frmMain& second = rig.open();
        QCOMPARE(second.currentPage(), int(PageFirmware));
        // The spy still records page 1 before page 2 when the welcome page is skipped.
        QCOMPARE(rig.visited(), (QList<int>{1, 2}));
    }

    void communicationErrorShowsTheErrorPage() {
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        frmMain& wizard = rig.open();
        rig.click("cmdForward");
        QCOMPARE(wizard.currentPage(), int(PageFirmware));
        // Emits the driver's signal directly, without a real fault on the line.
        emit rig.driver.CommunicationError();
        QCOMPARE(wizard.currentPage(), int(PageError));
        QCOMPARE(rig.child<QLabel>("lblErrorDescription")->text(),
                 QStringLiteral("Das Add-In wird geschlossen."));
        // Only the closing button is left.
        QVERIFY(!rig.child<QPushButton>("cmdBack")->isEnabled());
        QVERIFY(!rig.child<QPushButton>("cmdForward")->isEnabled());
        QVERIFY(rig.child<QPushButton>("cmdClose")->isEnabled());
        QCOMPARE(rig.presenter.shown.size(), 0);
    }

    // The instrument's line goes away once connected: the driver's error is told and the wizard closes.
    void lineGoneOnTheFirmwarePage() {
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        frmMain& wizard = rig.open();
        // Stopping the simulator takes the line away, so the next click asks the instrument and
        // fails.
        rig.sim.stop();
        rig.click("cmdForward");
        QVERIFY(wizard.unloaded());
        // The wizard closes and hides after one critical message, number 171.
        QVERIFY(wizard.isHidden());
        QCOMPARE(rig.presenter.shown.size(), 1);
        QCOMPARE(rig.presenter.shown[0].number, 171);
        QCOMPARE(rig.presenter.shown[0].icon, MessageIcon::Critical);
    }

    // By keyboard alone: Enter goes on, a mnemonic chooses the source, and Enter typed into the file name
    // stays on its page.
    void keyboardThroughTheSelection() {
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        rig.writeFirmware(QStringLiteral("f.a20"), "HRV-F1 1.20");
        frmMain& wizard = rig.open();
        wizard.activateWindow();
        // Alt mnemonics need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QTest::keyClick(&wizard, Qt::Key_Return);
        QTest::keyClick(&wizard, Qt::Key_Return);
        QCOMPARE(wizard.currentPage(), int(PageSelection));
        QVERIFY(rig.child<QRadioButton>("optExisting")->isChecked());
        // Alt+A is the mnemonic of the other-file option in the German captions.
        QTest::keyClick(&wizard, Qt::Key_A, Qt::AltModifier);
        // A mnemonic clicks a moment later, as a pressed button would.
        QTRY_VERIFY(rig.child<QRadioButton>("optOtherFile")->isChecked());
        QTest::keyClick(&wizard, Qt::Key_Return);
        QCOMPARE(wizard.currentPage(), int(PageFile));
        auto* name = rig.child<QLineEdit>("txtFileName");
        QCOMPARE(QApplication::focusWidget(), name);
        // Return in the empty file name must not move on.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(wizard.currentPage(), int(PageFile));
        name->setText(rig.firmwareFolder + QStringLiteral("f.a20"));
        // Alt+W triggers Next by its mnemonic, now that the name points at an existing file.
        QTest::keyClick(&wizard, Qt::Key_W, Qt::AltModifier);
        QTRY_COMPARE(wizard.currentPage(), int(PageFileInfo));
    }

    // Through the add-in contract: Run shows the wizard modally and returns once it is closed.
    void runThroughTheAddIn() {
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        // The add-in holds its environment by shared pointer; the pauses and the documents folder
        // keep their defaults here.
        auto environment = std::make_shared<WizardEnvironment>();
        environment->presenter = &rig.presenter;
        environment->controlHeld = [] { return false; };
        environment->libraryFolder = dir.path();
        LumoraFirmwareUpdate::AddIn addIn(environment);
        addIn.setLanguage(LNG_ENGLISH);
        QList<int> pagesSeen;
        // Run shows the wizard modally and blocks, so a zero timer runs this inside its event
        // loop: it records the pages, moves on once and closes with Escape so that Run returns.
        QTimer::singleShot(0, this, [&] {
            auto* wizard = qobject_cast<frmMain*>(QApplication::activeModalWidget());
            QVERIFY(wizard);
            pagesSeen << wizard->currentPage();
            wizard->findChild<QPushButton*>(QStringLiteral("cmdForward"))->click();
            pagesSeen << wizard->currentPage();
            // The captions are English, set through the add-in.
            QCOMPARE(wizard->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                     QStringLiteral("Actual firmware"));
            QTest::keyClick(wizard, Qt::Key_Escape);
        });
        addIn.Run(&rig.driver);
        QCOMPARE(pagesSeen, (QList<int>{PageWelcome, PageFirmware}));
        QVERIFY(addIn.ReconnectRequired());
        CRegistry r;
        r.setBasePath(CAppConfig::BasePath());
        // The output path that Rig stored is kept unchanged.
        QCOMPARE(r.LoadString({}, QStringLiteral("OutputPath"), {}), rig.firmwareFolder);
    }

    void driverErrorClosesTheWizard() {
        QTemporaryDir dir;
        Rig rig(dir, {});
        QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
        frmMain& wizard = rig.open();
        // Emits a driver error directly; the wizard must close after one message whose text quotes
        // the code, the description and the function in that form.
        emit rig.driver.Error(-2147220991, QStringLiteral("Port kaputt"), QStringLiteral("OpenPort"));
        QVERIFY(wizard.unloaded());
        QCOMPARE(rig.presenter.shown.size(), 1);
        QCOMPARE(rig.presenter.shown[0].number, 171);
        QCOMPARE(rig.presenter.shown[0].title, QStringLiteral("Fehler kann nicht behandelt werden"));
        QVERIFY(rig.presenter.shown[0].text.contains(
            QStringLiteral("[-2147220991] Port kaputt (Funktion OpenPort)")));
    }

    // Settings that cannot be read are told once; the wizard goes on with the defaults.
    void configurationNotLoadable() {
        QTemporaryDir dir;
        // A plain file where the settings folder should be makes loading fail.
        const QString notAFolder = dir.filePath(QStringLiteral("settings"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The settings folder is taken from this environment variable.
        qputenv("LUMORA_SETTINGS_DIR", notAFolder.toLocal8Bit());
        WizardEnvironment environment;
        ScriptedMessagePresenter presenter;
        environment.presenter = &presenter;
        environment.libraryFolder = dir.path();
        // The message appears while the wizard is being constructed, before it is shown.
        frmMain wizard(environment);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown[0].number, 161);
        QCOMPARE(presenter.shown[0].text, QStringLiteral("Die Konfiguration konnte nicht geladen werden."));
        QCOMPARE(presenter.shown[0].title, QStringLiteral("Fehler bei der Initialisierung"));
        QCOMPARE(presenter.shown[0].icon, MessageIcon::Critical);
        // The defaults still apply: the writable library's Firmware folder, and a welcome page
        // that is not skipped.
        QCOMPARE(wizard.config().OutputPath(), dir.path() + QStringLiteral("/Firmware/"));
        QVERIFY(!wizard.config().SkipStep1());
    }

    void everyControlIsNamed_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("de") << int(LNG_GERMAN);
        QTest::newRow("en") << int(LNG_ENGLISH);
        QTest::newRow("fr") << int(LNG_FRENCH);
        QTest::newRow("it") << int(LNG_ITALIAN);
    }
    void everyControlIsNamed() {
        QFETCH(int, language);
        LibraryLanguage::set(language);
        WizardEnvironment environment;
        ScriptedMessagePresenter presenter;
        environment.presenter = &presenter;
        QTemporaryDir dir;
        environment.libraryFolder = dir.path();
        frmMain wizard(environment);
        // Buttons, line edits, progress bars and step lists need accessible names, and a caption
        // starting with '[' marks one left untranslated.
        for (QWidget* w : wizard.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QProgressBar*>(w) || qobject_cast<StepList*>(w);
            if (control) QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            // No caption is left untranslated.
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                QVERIFY2(!b->text().startsWith('['), qPrintable(b->text()));
            if (auto* l = qobject_cast<QLabel*>(w))
                QVERIFY2(!l->text().startsWith('['), qPrintable(l->text()));
        }
        // No mnemonic twice on a page with the button row's. English keeps its given texts "< &Back" and
        // "&Browse...", which share theirs.
        auto mnemonic = [](const QString& text) {
            // Returns the lower-cased character after the first '&', or a null character when
            // there is no '&' or it ends the text; for example < &Back gives b.
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
        };
        auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("tabPages"));
        for (int i = 0; i < pages->count(); ++i) {
            // Each page is checked together with the Back and Next buttons, which all pages share.
            QStringList texts{wizard.findChild<QPushButton*>(QStringLiteral("cmdBack"))->text(),
                              wizard.findChild<QPushButton*>(QStringLiteral("cmdForward"))->text()};
            for (QAbstractButton* b : pages->widget(i)->findChildren<QAbstractButton*>()) texts << b->text();
            for (QLabel* l : pages->widget(i)->findChildren<QLabel*>())
                if (l->buddy()) texts << l->text();
            QList<QChar> seen;
            for (const QString& t : texts) {
                const QChar m = mnemonic(t);
                if (m.isNull()) continue;
                // English may repeat b, for Back and Browse.
                const bool givenPair = language == LNG_ENGLISH && m == QLatin1Char('b');
                QVERIFY2(!seen.contains(m) || givenPair,
                         qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(t)));
                seen << m;
            }
        }
        // Mnemonics on every option and check box.
        for (const char* name : {"optExisting", "optOtherFile", "optInternet", "chkSkip1", "cmdSearchUpdate"})
            QVERIFY2(wizard.findChild<QAbstractButton*>(QString::fromLatin1(name))->text().contains('&'),
                     name);
    }

    // Every page as the operator sees it, written as PNG files when LUMORA_SCREENSHOT_DIR names a folder
    // (run under a real display server for real fonts).
    // The language follows the regional settings (LANG) the program runs under.
    void screenshots() {
        const QString out = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        if (out.isEmpty()) QSKIP("LUMORA_SCREENSHOT_DIR is not set");
        // The first two letters of the system locale, such as de from de_DE, pick the language;
        // any other tag gives English.
        const QString tag = QLocale::system().name().left(2);
        const int language = tag == QLatin1String("de")   ? LNG_GERMAN
                             : tag == QLatin1String("fr") ? LNG_FRENCH
                             : tag == QLatin1String("it") ? LNG_ITALIAN
                                                          : LNG_ENGLISH;
        LibraryLanguage::set(language);
        // File names by page number: names[page - 1] maps page 1 to welcome and page 11 to error.
        static const char* const names[] = {"welcome",  "firmware", "search",   "selection",
                                            "file",     "fileinfo", "internet", "checkback",
                                            "download", "finished", "error"};
        // Processes events first so the page is painted, then saves it as
        // out/flash-<tag>-<page>-<name>.png with the page number two digits wide; page 1 in German
        // becomes flash-de-01-welcome.png.
        auto save = [&](frmMain& w, int page) {
            QApplication::processEvents();
            w.grab().save(QStringLiteral("%1/flash-%2-%3-%4.png")
                              .arg(out, tag)
                              .arg(page, 2, 10, QLatin1Char('0'))
                              .arg(QString::fromLatin1(names[page - 1])));
        };
        LoopbackServer server;
        QVERIFY(server.listen());
        // The server offers 2.09, newer than the 2.01 file in the folder, so the internet pages
        // have a result to show.
        server.setReply({LoopbackServer::reply(
            FirmwareFixture::sRecords(FirmwareFixture::image("HRV-2600 2.09", 0x4200)))});
        server.setReplyFor("default.asp",
                           {LoopbackServer::reply("0\r\nFirmware\r\nTitle=HRV-2600 firmware\r\n"
                                                  "Version=2.09\r\nDescription=Faster download of the "
                                                  "database\r\nFileName=hrv2600_209.a20\r\n")});
        {
            // Each rig lives in its own block, so its wizard, driver and simulator end before the
            // next one starts.
            QTemporaryDir dir;
            Rig rig(dir, {QStringLiteral("--model"), QStringLiteral("2600")});
            QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
            rig.writeFirmware(QStringLiteral("hrv2600_201.a20"), "HRV-2600 2.01");
            frmMain& w = rig.open(server.url(QStringLiteral("/lumora")));
            w.resize(w.sizeHint().expandedTo(w.minimumSize()));
            // The search page is passed without a click, so it is captured when it is reached.
            connect(&w, &frmMain::PageChanged, &w, [&](int page) {
                if (page == PageSearch) save(w, page);
            });
            bool downloadShot = false;
            connect(rig.child<QProgressBar>("pbrDownload"), &QProgressBar::valueChanged, &w, [&](int value) {
                // The download page is captured once, as soon as progress passes 8, so it shows a
                // partly filled bar.
                if (value > 8 && !downloadShot) {
                    downloadShot = true;
                    save(w, PageDownload);
                }
            });
            save(w, PageWelcome);
            rig.click("cmdForward");
            save(w, PageFirmware);
            rig.click("cmdForward");
            save(w, PageSelection);
            rig.child<QRadioButton>("optOtherFile")->setChecked(true);
            rig.click("cmdForward");
            save(w, PageFile);
            rig.click("cmdForward");
            save(w, PageFileInfo);
            rig.click("cmdForward");
            save(w, PageCheckback);
            // Back returns to the selection here, and the internet option then leads to the
            // internet page.
            rig.click("cmdBack");
            rig.child<QRadioButton>("optInternet")->setChecked(true);
            rig.click("cmdForward");
            rig.click("cmdSearchUpdate");
            save(w, PageInternet);
            rig.click("cmdForward");
            // Two clicks: one to checkback, then one through the download to finished.
            rig.click("cmdForward");
            QCOMPARE(w.currentPage(), int(PageFinished));
            save(w, PageFinished);
        }
        {
            // A second rig with a failing blank check provides the error page.
            QTemporaryDir dir;
            Rig rig(dir, {QStringLiteral("--model"), QStringLiteral("2600"),
                          QStringLiteral("--blank-check-fails")});
            QVERIFY2(rig.started, qPrintable(rig.sim.errorString()));
            rig.writeFirmware(QStringLiteral("hrv2600_207.a20"), "HRV-2600 2.07");
            frmMain& w = rig.open();
            w.resize(w.sizeHint().expandedTo(w.minimumSize()));
            for (int i = 0; i < 4; ++i) rig.click("cmdForward");
            QCOMPARE(w.currentPage(), int(PageError));
            save(w, PageError);
        }
    }
};

QTEST_MAIN(TestFlashWizard)
#include "tst_flashwizard.moc"
