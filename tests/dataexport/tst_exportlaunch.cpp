// The export wizard launched as the shell launches a module: its launch rules over its connection
// controller, against the virtual instrument and the simulated one.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AddIn.h"
#include "CConnectionController.h"
#include "CDevices.h"
#include "CDriver.h"
#include "Devsim.h"
#include "FileBrowser.h"
#include "Language.h"
#include "LaunchRules.h"
#include "SettingsFolder.h"
#include "frmMain.h"

using namespace LumoraDataExport;

namespace {

// The records the simulated instrument serves come from this folder, whose path is fixed at build
// time.
const QString kData = QStringLiteral(LUMORA_TEST_DATA "/export/");

// A missing file reads as empty, so its line count is 0 and the comparison fails.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing control aborts the whole test binary through qFatal, rather than returning null to
// callers that would dereference it.
template <typename T>
T* control(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

void click(QWidget& w, const char* name) { control<QPushButton>(w, name)->click(); }

// To a text file, every other choice as it comes.
void exportToText(frmMain& w, const QString& fileName) {
    click(w, "cmdForward");
    control<QRadioButton>(w, "optFileFormatText")->click();
    click(w, "cmdForward");
    control<FileBrowser>(w, "ctlFileBrowser")->setFileName(fileName);
    click(w, "cmdForward");
    click(w, "cmdForward");
}

}  // namespace

// Launches the wizard through LaunchRules::RunModule, as the shell does, and drives it from a
// timer while it runs modally.
class TestExportLaunch : public QObject {
    Q_OBJECT

    SettingsFolder settings;
    // Separate temporary folders keep the wizard's library, its documents and the exported files
    // apart for the life of the test object.
    QTemporaryDir library;
    QTemporaryDir documents;
    QTemporaryDir out;
    // Collects every URL the wizard asks to open; the openUrl hook always reports success.
    QList<QUrl> opened;

private slots:
    // Runs before each data row, so every launch starts from freshly renewed settings.
    void init() { QVERIFY(settings.renew()); }
    void cleanup() { settings.release(); }

    // Launched as the shell launches a module: its launch rules over its connection controller, which
    // offers the connection when none is open; a simulated instrument works as well.
    void launchedByTheShell_data() {
        QTest::addColumn<bool>("openFirst");
        QTest::addColumn<bool>("simulation");
        QTest::addColumn<int>("records");
        QTest::newRow("connected") << true << false << 4;
        QTest::newRow("connection offered") << false << false << 4;
        // The simulated connection is expected to report 5 records where the serial connection
        // reports 4.
        QTest::newRow("simulation") << true << true << 5;
    }
    void launchedByTheShell() {
        QFETCH(bool, openFirst);
        QFETCH(bool, simulation);
        QFETCH(int, records);
        Devsim devsim;
        QVERIFY2(devsim.start({"--model", "2100", "--records", kData + "gen1.json"}),
                 qPrintable(devsim.errorString()));
        CDriver driver;
        CDevices devices;
        CDevice& device = devices.Add();
        device = CDevice::WithDefaults();
        device.DisplayName = "Lab";
        device.PortName = devsim.port();
        CConnectionController controller(driver, devices);
        controller.InitStatusBar();
        // Without openFirst the controller has no connection, so RunModule asks the shell through
        // the first callback, which accepts; that ask is what makes asked hold one entry.
        if (openFirst) QVERIFY(controller.SetConnection(true, simulation).open);
        auto environment = std::make_shared<WizardEnvironment>();
        environment->openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        environment->libraryFolder = library.path();
        environment->documentsFolder = documents.path();
        LumoraDataExport::AddIn addIn(environment);
        addIn.setLanguage(LNG_ENGLISH);
        const QString output =
            out.filePath(QString("launched-%1.txt").arg(QTest::currentDataTag()).replace(' ', '-'));
        QStringList asked;
        // RunModule blocks while the wizard is shown modally. This timer keeps firing inside that
        // modal loop, finds the wizard as the active modal widget and drives it, and shown keeps
        // it from acting twice.
        QTimer poll;
        poll.setInterval(5);
        bool shown = false;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* w = qobject_cast<frmMain*>(QApplication::activeModalWidget());
            if (!w || shown) return;
            shown = true;
            poll.stop();
            exportToText(*w, output);
            // Page 6 is the result page; its label gives the record count.
            QCOMPARE(w->currentPage(), 6);
            QCOMPARE(control<QLabel>(*w, "lblResult")->text(),
                     QString("%1 Sets of Data have been exported successfully").arg(records));
            click(*w, "cmdClose");
            // If cmdClose did not unload the form, closing it ends the modal loop, so RunModule
            // can return.
            if (!w->unloaded()) w->close();
        });
        poll.start();
        // The first callback answers the shell's question with yes, the second records a refusal,
        // and the third runs the add-in on the shared driver and reports whether a reconnect is
        // needed.
        const bool ran = LaunchRules::RunModule(
            controller, ModuleTraits::Of(addIn),
            [&](const ShellMessage& m) {
                asked << QString::number(m.text);
                return true;
            },
            [&](const ShellMessage& m) { asked << "refused " + QString::number(m.text); },
            [&] {
                addIn.Run(&driver);
                return addIn.ReconnectRequired();
            });
        QVERIFY(ran);
        QVERIFY(shown);
        QCOMPARE(asked.size(), openFirst ? 0 : 1);
        // The export leaves the shell's connection open.
        QVERIFY(controller.Connected());
        // The file has one CRLF line per record plus one more: 4 records give 5 lines.
        QCOMPARE(bytesOf(output).count("\r\n"), records + 1);
        // Closes the connection this row used.
        controller.SetConnection(false, false);
    }
};

// QTEST_MAIN creates a full QApplication, which the wizard's widgets need.
QTEST_MAIN(TestExportLaunch)
#include "tst_exportlaunch.moc"
