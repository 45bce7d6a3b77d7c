// The export wizard as the shell runs it: through the add-in contract, against the virtual instrument of
// both firmware generations, with scripted message boxes and a settings folder of its own.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AddIn.h"
#include "CAppConfig.h"
#include "CDriver.h"
#include "CRegistry.h"
#include "Devsim.h"
#include "FileBrowser.h"
#include "FileContents.h"
#include "Language.h"
#include "ScriptedMessagePresenter.h"
#include "SettingsFolder.h"
#include "SmallDisk.h"
#include "frmMain.h"

using namespace LumoraDataExport;

namespace {

// The folder of instrument record fixtures (gen1, gen2) and the files their exports must match.
const QString kData = QStringLiteral(LUMORA_TEST_DATA "/export/");

// The rows of a workbook, one line each, read by Debian's Python with openpyxl.
QStringList workbookRows(const QString& fileName) {
    // Prints the first cell and the third and fourth cells (Qd and Rl) of every row of the active
    // sheet.
    const QString script = R"(
import sys, openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):
    print([v for v in row][0], [v for v in row][2:4])
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, fileName});
    // A failure comes back as one line carrying Python's error output, so a comparison shows it.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {"python failed: " + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The store where the wizard keeps its settings, under the current user's root and the
// application's base path.
CRegistry userStore() {
    CRegistry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    registry.setBasePath(CAppConfig::BasePath());
    return registry;
}

// A missing name stops the whole test program with qFatal, so a renamed control fails loudly
// instead of through a null pointer.
template <typename T>
T* control(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

void click(QWidget& w, const char* name) { control<QPushButton>(w, name)->click(); }

// An instrument served by lumora-devsim and a driver connected to it.
struct Instrument {
    // devsim serves the instrument on a port. The driver opens that port with a 300 ms start-up
    // time-out and the given read time-out; tests of a silent instrument pass 500 ms so that each
    // wait stays short.
    Devsim devsim;
    CDriver driver;
    bool start(const QStringList& arguments, int readTimeout = 5000) {
        if (!devsim.start(arguments)) return false;
        driver.setComPort(devsim.port());
        driver.setComInitializeTimeoOut(300);
        driver.setComReadTimeOut(readTimeout);
        // True only when the port opened with OPS_OK.
        return driver.OpenPort() == OPS_OK;
    }
};

}  // namespace

// The temporary folders serve as the library folder, the documents folder and the place for
// outputs. `opened` collects the URLs the wizard asks to open, and `controlKey` is what the wizard
// reads as the Control key's state.
class TestExportWizard : public QObject {
    Q_OBJECT

    SettingsFolder settings;
    QTemporaryDir library;
    QTemporaryDir documents;
    QTemporaryDir out;
    ScriptedMessagePresenter* presenter = nullptr;
    QList<QUrl> opened;
    bool controlKey = false;

    // Runs the add-in through its contract; `script` drives the wizard once it shows. Whatever the script
    // leaves open is closed, so a failed check never hangs the test.
    void run(CDriver* driver, const std::function<void(frmMain&)>& script, qint32 language = LNG_ENGLISH) {
        // The environment hands the wizard the scripted presenter, the folders, and hooks that
        // record opened URLs and report the Control key, instead of touching the desktop.
        auto environment = std::make_shared<WizardEnvironment>();
        environment->presenter = presenter;
        environment->openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        environment->controlHeld = [this] { return controlKey; };
        environment->libraryFolder = library.path();
        environment->documentsFolder = documents.path();
        LumoraDataExport::AddIn addIn(environment);
        ::AddIn& contract = addIn;
        // The language is set through the contract before Run, as a shell would.
        contract.setLanguage(language);
        bool shown = false;
        // Run shows the wizard modally and returns only once it closes, so a timer inside the
        // modal loop finds the wizard and runs the script there.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* wizard = qobject_cast<frmMain*>(QApplication::activeModalWidget());
            // `shown` makes the script run once, even if the timer fires again before it stops.
            if (!wizard || shown) return;
            shown = true;
            poll.stop();
            // Shortcuts and mnemonics reach the active window only.
            QApplication::setActiveWindow(wizard);
            if (!QTest::qWaitForWindowActive(wizard)) qWarning("the wizard did not become active");
            script(*wizard);
            // Closes the wizard if the script left it open, so Run returns even after a failed
            // check.
            if (!wizard->unloaded()) wizard->close();
        });
        poll.start();
        contract.Run(driver);
        // Fails when the wizard never became the active modal widget.
        QVERIFY(shown);
    }

    // From the welcome page to the result page with the given choices.
    static void exportWith(frmMain& w, bool text, const QString& fileName, const char* gpsBox, bool clear) {
        // Pages as the tests use them: 1 welcome, 2 format, 3 file, 4 options, 6 result, 7 error.
        // The last Next, on page 4, starts the export, and the run returns after it.
        QCOMPARE(w.currentPage(), 1);
        click(w, "cmdForward");
        control<QRadioButton>(w, text ? "optFileFormatText" : "optFileFormatExcel")->click();
        click(w, "cmdForward");
        QCOMPARE(w.currentPage(), 3);
        control<FileBrowser>(w, "ctlFileBrowser")->setFileName(fileName);
        // A null `gpsBox` leaves both GPS boxes unchecked.
        if (gpsBox) control<QCheckBox>(w, gpsBox)->click();
        click(w, "cmdForward");
        QCOMPARE(w.currentPage(), 4);
        if (clear) control<QRadioButton>(w, "optClearDBYes")->click();
        click(w, "cmdForward");
    }

private slots:
    void initTestCase() {
        // The expected files were made under C.
        QLocale::setDefault(QLocale::c());
    }
    // Each test starts with renewed settings, a presenter without scripted answers, no opened URLs
    // and Control released.
    void init() {
        QVERIFY(settings.renew());
        presenter = new ScriptedMessagePresenter;
        opened.clear();
        controlKey = false;
    }
    void cleanup() {
        delete presenter;
        settings.release();
    }

    // The older model writes comma-delimited waypoints from "chkGPS" to "_gps.txt"; the newer
    // writes PCX5 from "chkGPS1" to "_gps.wpt".
    void textWithEachGpsFormat_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("gpsBox");
        QTest::addColumn<QString>("gpsSuffix");
        QTest::newRow("older firmware, comma-delimited") << "2100"
                                                         << "gen1"
                                                         << "chkGPS"
                                                         << "_gps.txt";
        QTest::newRow("newer firmware, PCX5") << "2600"
                                              << "gen2"
                                              << "chkGPS1"
                                              << "_gps.wpt";
    }
    void textWithEachGpsFormat() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        QFETCH(QString, gpsBox);
        QFETCH(QString, gpsSuffix);
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", model, "--records", kData + fixture + ".json"}),
                 qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath(fixture + ".txt");
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, true, output, qPrintable(gpsBox), false);
            QCOMPARE(w.currentPage(), 6);
            QCOMPARE(control<QLabel>(w, "lblResult")->text(),
                     "4 Sets of Data have been exported successfully");
            QVERIFY(control<QCheckBox>(w, "chkOpenFile")->isEnabled());
            QCOMPARE(control<QPushButton>(w, "cmdClose")->text(), "Close");
            QVERIFY(control<QPushButton>(w, "cmdClose")->isDefault());
            QVERIFY(!control<QPushButton>(w, "cmdForward")->isEnabled());
            click(w, "cmdClose");
        });
        // A successful export shows no message box.
        QCOMPARE(presenter->shown.size(), 0);
        // An empty text means the bytes match; otherwise it describes the first place where they
        // differ.
        QString diff = FileContents::firstDifference(
            FileContents::bytesOf(output), FileContents::bytesOf(kData + fixture + "_expected.txt"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        diff =
            FileContents::firstDifference(FileContents::bytesOf(out.filePath(fixture + gpsSuffix)),
                                          FileContents::bytesOf(kData + fixture + "_expected" + gpsSuffix));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // "Open export file" was checked: the file goes to the system's program.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(output)});
    }

    void workbook_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("rows");
        // For the older firmware the rows are compared cell by cell; for the newer only their
        // count is.
        QTest::newRow("older firmware")
            << "2100"
            << "gen1"
            << QStringList{"Record ['Qd (mcd/m2/lx)', 'Rl (mcd/m2/lx)']", "1 [137.25, 245.5]", "3 [0, 153.2]",
                           "4 [98, 120]", "5 [150, 300]"};
        QTest::newRow("newer firmware") << "2600"
                                        << "gen2" << QStringList{};
    }
    void workbook() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        QFETCH(QStringList, rows);
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", model, "--records", kData + fixture + ".json"}),
                 qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath(fixture + "-book.xlsx");
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, false, output, nullptr, false);
            QCOMPARE(w.currentPage(), 6);
            QCOMPARE(control<QLabel>(w, "lblResult")->text(),
                     "4 Sets of Data have been exported successfully");
            click(w, "cmdClose");
        });
        const QStringList cells = workbookRows(output);
        // Header plus four records.
        QCOMPARE(cells.size(), 5);
        if (!rows.isEmpty()) QCOMPARE(cells, rows);
        // No GPS box was ticked, so no waypoint file is written beside the workbook.
        QVERIFY(!QFileInfo::exists(out.filePath(fixture + "-book_gps.txt")));
    }

    void emptyDatabase_data() {
        QTest::addColumn<QString>("model");
        QTest::newRow("older firmware") << "2100";
        QTest::newRow("newer firmware") << "2600";
    }
    // A GPS box is ticked and deletion is chosen, yet an empty database leaves no file, disables
    // "open file" and opens nothing.
    void emptyDatabase() {
        QFETCH(QString, model);
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", model}), qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath("empty-" + model + ".txt");
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, true, output, "chkGPS", true);
            QCOMPARE(w.currentPage(), 6);
            QCOMPARE(control<QLabel>(w, "lblResult")->text(), "Database empty. No data exported.");
            QVERIFY(!control<QCheckBox>(w, "chkOpenFile")->isEnabled());
            click(w, "cmdClose");
        });
        QVERIFY(!QFileInfo::exists(output));
        QVERIFY(!QFileInfo::exists(out.filePath("empty-" + model + "_gps.txt")));
        QVERIFY(opened.isEmpty());
    }

    // The instrument falls silent while its records are read: the error page, and nothing deleted.
    void communicationFailure_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("older firmware") << "2100"
                                        << "gen1";
        QTest::newRow("newer firmware, during the image") << "2600"
                                                          << "gen2";
    }
    void communicationFailure() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        const QString log = out.filePath(fixture + "-silent.log");
        Instrument instrument;
        // devsim falls silent after a set point, and the 500 ms read time-out keeps the wait
        // short. The command log records what the instrument received.
        QVERIFY2(instrument.start({"--model", model, "--records", kData + fixture + ".json", "--stop-after",
                                   "10", "--command-log", log},
                                  500),
                 qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath(fixture + "-silent.txt");
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, true, output, nullptr, true);
            QCOMPARE(w.currentPage(), 7);
            QCOMPARE(control<QLabel>(w, "lblTitle")->text(), "Error");
            QCOMPARE(control<QLabel>(w, "lblDescription")->text(), "Communication error detected");
            // On the error page Back and Next are disabled, and only Close remains.
            QVERIFY(!control<QPushButton>(w, "cmdBack")->isEnabled());
            QVERIFY(!control<QPushButton>(w, "cmdForward")->isEnabled());
            QCOMPARE(control<QPushButton>(w, "cmdClose")->text(), "Close");
            click(w, "cmdClose");
        });
        QVERIFY(presenter->shown.isEmpty());
        QVERIFY(!QFileInfo::exists(output));
        QVERIFY(opened.isEmpty());
        const QStringList commands = FileContents::commandsIn(log);
        // The log must hold commands, so an empty log cannot pass the prefix check below.
        QVERIFY(!commands.isEmpty());
        for (const QString& command : commands)
            QVERIFY2(!command.startsWith("CM") && !command.startsWith("PM") && !command.startsWith("CD"),
                     qPrintable(command));
    }

    void deletionAfterSuccess_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("older firmware") << "2100"
                                        << "gen1";
        QTest::newRow("newer firmware") << "2600"
                                        << "gen2";
    }
    void deletionAfterSuccess() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        const QString state = out.filePath(fixture + "-state.json");
        Instrument instrument;
        // devsim writes its state to this file, which holds the number of records left once it
        // stops.
        QVERIFY2(
            instrument.start({"--model", model, "--records", kData + fixture + ".json", "--state", state}),
            qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath(fixture + "-clear.txt");
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, true, output, nullptr, true);
            QCOMPARE(w.currentPage(), 6);
            QCOMPARE(control<QLabel>(w, "lblResult")->text(),
                     "4 Sets of Data have been exported successfully");
            QVERIFY(w.lastResult().cleared);
            click(w, "cmdClose");
        });
        // The port is closed and devsim stopped before the state is read, so the file holds its
        // final counts; toInt(-1) makes a missing key fail.
        instrument.driver.ClosePort();
        instrument.devsim.stop();
        QCOMPARE(QJsonDocument::fromJson(FileContents::bytesOf(state))
                     .object()
                     .value("recordsRemaining")
                     .toInt(-1),
                 0);
    }

    // An instrument that stops answering once asked to delete: the files are kept and the page says the
    // records are still there, instead of a plain success.
    void deletionUnanswered_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("older firmware") << "2100"
                                        << "gen1";
        QTest::newRow("newer firmware") << "2600"
                                        << "gen2";
    }
    void deletionUnanswered() {
        QFETCH(QString, model);
        QFETCH(QString, fixture);
        Instrument instrument;
        // The instrument stops answering once the deletion begins, and the 500 ms read time-out
        // keeps each wait short.
        QVERIFY2(
            instrument.start(
                {"--model", model, "--records", kData + fixture + ".json", "--silent-from-deletion"}, 500),
            qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath(fixture + "-unanswered.txt");
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, true, output, nullptr, true);
            QCOMPARE(w.currentPage(), 6);
            QCOMPARE(
                control<QLabel>(w, "lblResult")->text(),
                "4 Sets of Data have been exported successfully\n\nThe data could not be deleted from the "
                "device. The exported files are kept.");
            // The file stays and can still be opened.
            QVERIFY(control<QCheckBox>(w, "chkOpenFile")->isEnabled());
            click(w, "cmdClose");
        });
        const QString diff = FileContents::firstDifference(
            FileContents::bytesOf(output), FileContents::bytesOf(kData + fixture + "_expected.txt"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The settings are written once, as the wizard unloads, with what the operator chose.
    void settingsWrittenAtUnload() {
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", "2100", "--records", kData + "gen1.json"}),
                 qPrintable(instrument.devsim.errorString()));
        const QString output = out.filePath("settings.txt");
        run(&instrument.driver, [&](frmMain& w) {
            // The "skip" box on the welcome page is ticked so that its stored value can be checked
            // after unload.
            control<QCheckBox>(w, "chkSkip1")->click();
            exportWith(w, true, output, nullptr, false);
            QCOMPARE(w.currentPage(), 6);
            // Nothing is stored before the wizard goes.
            QCOMPARE(userStore().LoadLong({}, "OutputFormat", 99), 0);
            // The box starts checked, as textWithEachGpsFormat shows, so this click unchecks it.
            control<QCheckBox>(w, "chkOpenFile")->click();
            click(w, "cmdClose");
        });
        // Booleans are stored as -1 for true and 0 for false; OutputFormat 1 stands for the text
        // format chosen.
        QCOMPARE(userStore().LoadLong({}, "SkipStep1", 99), -1);
        QCOMPARE(userStore().LoadLong({}, "OpenExportFile", 99), 0);
        QCOMPARE(userStore().LoadLong({}, "OutputFormat", 99), 1);
        QCOMPARE(userStore().LoadString({}, "OutputPath", "<missing>"), output);
        // Unchecked: no program is started.
        QVERIFY(opened.isEmpty());
    }

    // 0 is stored beforehand; cancelling with Escape on the first page leaves -1 (true).
    void cancelStoresOpenExportFileAsTrue() {
        QVERIFY(userStore().SaveLong({}, "OpenExportFile", 0));
        run(nullptr, [&](frmMain& w) {
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.unloaded());
        });
        QCOMPARE(userStore().LoadLong({}, "OpenExportFile", 99), -1);
    }

    // Settings that cannot be read are reported, and the wizard goes on with the defaults.
    void unreadableSettings() {
        // A folder where the settings file should be, so the settings cannot be read.
        QVERIFY(QDir().mkpath(SettingsFolder::userFile()));
        run(nullptr, [&](frmMain& w) {
            QCOMPARE(w.currentPage(), 1);
            // With no settings, the file name defaults to "Data" in the library folder.
            QCOMPARE(control<FileBrowser>(w, "ctlFileBrowser")->FileName(), library.path() + "/Data");
            click(w, "cmdClose");
        });
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->shown[0].text, "Unable to load configuration.");
        QCOMPARE(presenter->shown[0].title, "Error initializing");
        QCOMPARE(presenter->shown[0].icon, MessageIcon::Critical);
    }

    void skipStep1_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("controlHeld");
        QTest::addColumn<int>("firstPage");
        // A stored "skip" opens the wizard on page 2 unless Control is held; Back still reaches
        // page 1.
        QTest::newRow("not skipped") << false << false << 1;
        QTest::newRow("skipped") << true << false << 2;
        QTest::newRow("skipped, Control held") << true << true << 1;
    }
    void skipStep1() {
        QFETCH(bool, stored);
        QFETCH(bool, controlHeld);
        QFETCH(int, firstPage);
        QVERIFY(userStore().SaveLong({}, "SkipStep1", stored ? -1 : 0));
        controlKey = controlHeld;
        run(nullptr, [&](frmMain& w) {
            QCOMPARE(w.currentPage(), firstPage);
            QCOMPARE(control<QCheckBox>(w, "chkSkip1")->isChecked(), firstPage == 2);
            if (firstPage == 2) {
                QVERIFY(control<QPushButton>(w, "cmdBack")->isEnabled());
                click(w, "cmdBack");
                QCOMPARE(w.currentPage(), 1);
            }
            click(w, "cmdClose");
        });
    }

    void extensionFollowsTheFormat_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("text");
        QTest::addColumn<QString>("shown");
        // The stored name's extension follows the chosen format. With nothing stored, the default
        // name in the library folder gets the workbook extension.
        QTest::newRow("text name, workbook") << "/data/export.txt" << false << "/data/export.xlsx";
        QTest::newRow("workbook name, text") << "/data/export.xlsx" << true << "/data/export.txt";
        QTest::newRow("folder default") << "" << false << "";
    }
    void extensionFollowsTheFormat() {
        QFETCH(QString, stored);
        QFETCH(bool, text);
        QFETCH(QString, shown);
        if (!stored.isEmpty()) QVERIFY(userStore().SaveString({}, "OutputPath", stored));
        if (shown.isEmpty()) shown = library.path() + "/Data.xlsx";
        run(nullptr, [&](frmMain& w) {
            click(w, "cmdForward");
            control<QRadioButton>(w, text ? "optFileFormatText" : "optFileFormatExcel")->click();
            click(w, "cmdForward");
            QCOMPARE(control<FileBrowser>(w, "ctlFileBrowser")->FileName(), shown);
            QCOMPARE(control<FileBrowser>(w, "ctlFileBrowser")->ButtonCaption(), "B&rowse...");
            // An empty name keeps Next disabled until one is typed.
            control<FileBrowser>(w, "ctlFileBrowser")->setFileName("");
            QVERIFY(!control<QPushButton>(w, "cmdForward")->isEnabled());
            // Typing into the field enables Next, just as emptying it disabled it.
            QTest::keyClicks(control<FileBrowser>(w, "ctlFileBrowser")->edit(), "/x");
            QVERIFY(control<QPushButton>(w, "cmdForward")->isEnabled());
            click(w, "cmdClose");
        });
    }

    // Each GPS box disables the other while checked. The label shows the waypoint name, derived
    // from the file name and kept up to date as the file name changes.
    void gpsBoxesExcludeEachOther() {
        run(nullptr, [&](frmMain& w) {
            click(w, "cmdForward");
            control<QRadioButton>(w, "optFileFormatText")->click();
            click(w, "cmdForward");
            auto* browser = control<FileBrowser>(w, "ctlFileBrowser");
            browser->setFileName("/data/survey.txt");
            auto* pcx5 = control<QCheckBox>(w, "chkGPS1");
            auto* comma = control<QCheckBox>(w, "chkGPS");
            auto* label = control<QLabel>(w, "lblGPSDescription");
            QCOMPARE(label->text(), "");
            pcx5->click();
            QVERIFY(!comma->isEnabled());
            QCOMPARE(label->text(), "File name:  /data/survey_gps.wpt");
            pcx5->click();
            QVERIFY(comma->isEnabled());
            QCOMPARE(label->text(), "");
            comma->click();
            QVERIFY(!pcx5->isEnabled());
            QCOMPARE(label->text(), "File name:  /data/survey_gps.txt");
            browser->setFileName("/data/other.txt");
            QCOMPARE(label->text(), "File name:  /data/other_gps.txt");
            click(w, "cmdClose");
        });
    }

    void fahrenheitResetOnReturn() {
        // A stored name in an existing folder, so Next on the file page leads straight to the
        // options.
        QVERIFY(userStore().SaveString({}, "OutputPath", out.filePath("units.txt")));
        run(nullptr, [&](frmMain& w) {
            click(w, "cmdForward");
            click(w, "cmdForward");
            click(w, "cmdForward");
            QCOMPARE(w.currentPage(), 4);
            // Celsius is the starting unit, and it is chosen again each time page 4 is entered.
            QVERIFY(control<QRadioButton>(w, "optCelsius")->isChecked());
            // Neither deletion answer was chosen: "no" takes the focus and is selected.
            QVERIFY(control<QRadioButton>(w, "optClearDBNo")->isChecked());
            control<QRadioButton>(w, "optFahrenheit")->click();
            click(w, "cmdBack");
            click(w, "cmdForward");
            QCOMPARE(w.currentPage(), 4);
            QVERIFY(control<QRadioButton>(w, "optCelsius")->isChecked());
            click(w, "cmdClose");
        });
    }

    // The file page's questions go through the message presenter.
    void fileQuestions_data() {
        // The answer the presenter gives, the message number the question must carry, and the page
        // the wizard must be on afterwards.
        QTest::addColumn<QString>("name");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("create the folder") << "new/folder/a.txt" << MessageAnswer::Yes << 337 << 4;
        QTest::newRow("no folder") << "none/a.txt" << MessageAnswer::No << 337 << 3;
        QTest::newRow("overwrite") << "exists.txt" << MessageAnswer::Ok << 335 << 4;
        QTest::newRow("keep the file") << "exists.txt" << MessageAnswer::Cancel << 335 << 3;
        QTest::newRow("invalid name") << "bad|name.txt" << MessageAnswer::Ok << 422 << 3;
    }
    void fileQuestions() {
        QFETCH(QString, name);
        QFETCH(MessageAnswer, answer);
        QFETCH(int, message);
        QFETCH(int, page);
        // The file the overwrite rows find already there.
        QFile exists(out.filePath("exists.txt"));
        QVERIFY(exists.open(QIODevice::WriteOnly));
        exists.close();
        delete presenter;
        // One scripted answer, for the one question each row expects.
        presenter = new ScriptedMessagePresenter({answer});
        run(nullptr, [&](frmMain& w) {
            click(w, "cmdForward");
            control<QRadioButton>(w, "optFileFormatText")->click();
            click(w, "cmdForward");
            control<FileBrowser>(w, "ctlFileBrowser")->setFileName(out.filePath(name));
            click(w, "cmdForward");
            QCOMPARE(w.currentPage(), page);
            click(w, "cmdClose");
        });
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->shown[0].number, message);
        // No question arrived without a scripted answer.
        QCOMPARE(presenter->unscripted, 0);
        // For folder questions, the folder exists exactly when Yes led on to page 4; section(...,
        // -2) strips the file name.
        if (message == 337) QCOMPARE(QFileInfo::exists(out.filePath(name).section('/', 0, -2)), page == 4);
    }

    // A full disk fails the workbook: back to the format page with "Text file" selected and no name.
    void workbookFailure() {
        // A small disk, filled after devsim starts, so that the 200 generated records cannot be
        // saved as a workbook.
        SmallDisk disk(64);
        if (!disk.isMounted()) QSKIP("no small file system can be mounted here");
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", "2100", "--generate", "200"}),
                 qPrintable(instrument.devsim.errorString()));
        QVERIFY(disk.fill());
        run(&instrument.driver, [&](frmMain& w) {
            exportWith(w, false, disk.filePath("full.xlsx"), nullptr, true);
            // After the failure the wizard returns to the format page with text chosen and the
            // name cleared; Close reads "Cancel" again.
            QCOMPARE(w.currentPage(), 2);
            QVERIFY(control<QRadioButton>(w, "optFileFormatText")->isChecked());
            QCOMPARE(control<FileBrowser>(w, "ctlFileBrowser")->FileName(), "");
            QVERIFY(control<QPushButton>(w, "cmdBack")->isEnabled());
            QCOMPARE(control<QPushButton>(w, "cmdClose")->text(), "Cancel");
            click(w, "cmdClose");
        });
        QCOMPARE(presenter->shown.size(), 1);
        // Any of the three message numbers is accepted; the failing number and its text go into
        // the failure message.
        QVERIFY2(QList<int>({401, 402, 407}).contains(presenter->shown[0].number),
                 qPrintable(QString::number(presenter->shown[0].number) + " " + presenter->shown[0].text));
        QCOMPARE(presenter->shown[0].icon, MessageIcon::Critical);
    }

    // The driver's Error event closes the wizard, during an export too, and nothing is deleted then.
    void driverErrorClosesTheWizard_data() {
        QTest::addColumn<bool>("duringExport");
        QTest::newRow("on a page") << false;
        QTest::newRow("during the export") << true;
    }
    // The driver's Error signal is emitted by hand, either on the welcome page or once the
    // export's progress bar reaches 2. The same message box follows in both cases, and the state
    // file still shows 4 records left.
    void driverErrorClosesTheWizard() {
        QFETCH(bool, duringExport);
        const QString state = out.filePath("error-state.json");
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", "2100", "--records", kData + "gen1.json", "--state", state}),
                 qPrintable(instrument.devsim.errorString()));
        run(&instrument.driver, [&](frmMain& w) {
            if (!duringExport) {
                emit instrument.driver.Error(8002, "Invalid port number", "OpenPort");
                QVERIFY(w.unloaded());
                return;
            }
            bool raised = false;
            // Connected before the export starts, so the error arrives while records are being
            // read; `raised` keeps it to one signal.
            connect(control<QProgressBar>(w, "pbrExport"), &QProgressBar::valueChanged, &w, [&](int value) {
                if (value < 2 || raised) return;
                raised = true;
                emit instrument.driver.Error(8005, "Port already open", "GetDatabaseRecord");
            });
            exportWith(w, true, out.filePath("error.txt"), nullptr, true);
            QVERIFY(raised);
            QVERIFY(w.unloaded());
        });
        QCOMPARE(presenter->shown.size(), 1);
        QCOMPARE(presenter->shown[0].number, 171);
        QCOMPARE(presenter->shown[0].title, "Error cannot be handled");
        QCOMPARE(presenter->shown[0].text,
                 duringExport
                     ? "There was the following error at the com-driver:\r\n\r\n[8005] Port already open "
                       "(Function GetDatabaseRecord)\r\n\r\nThe Add-In will be closed."
                     : "There was the following error at the com-driver:\r\n\r\n[8002] Invalid port number "
                       "(Function OpenPort)\r\n\r\nThe Add-In will be closed.");
        instrument.driver.ClosePort();
        instrument.devsim.stop();
        QCOMPARE(QJsonDocument::fromJson(FileContents::bytesOf(state))
                     .object()
                     .value("recordsRemaining")
                     .toInt(-1),
                 4);
    }

    // Enter means Next (but not in the file-name field), Escape cancels, Alt and a letter reach a control.
    void keyboard() {
        // A stored name, so the file page has one and Return can be tested there.
        QVERIFY(userStore().SaveString({}, "OutputPath", out.filePath("keys.txt")));
        run(nullptr, [&](frmMain& w) {
            QTest::keyClick(&w, Qt::Key_Return);
            QCOMPARE(w.currentPage(), 2);
            QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
            // A mnemonic clicks a moment later, as a pressed button would.
            QTRY_VERIFY(control<QRadioButton>(w, "optFileFormatText")->isChecked());
            QTest::keyClick(&w, Qt::Key_Return);
            QCOMPARE(w.currentPage(), 3);
            QLineEdit* field = control<FileBrowser>(w, "ctlFileBrowser")->edit();
            QVERIFY(!control<QPushButton>(w, "cmdForward")->isDefault());
            // Return in the file-name field does not press Next, since Next is not the default
            // button there.
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(w.currentPage(), 3);
            QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
            // Alt+B is expected to reach Back; QTRY waits for the delayed click.
            QTRY_COMPARE(w.currentPage(), 2);
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.unloaded());
        });
    }

    // On every page and in every language, each mnemonic leads to one control only.
    void mnemonicsUniquePerPage_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << int(LNG_GERMAN);
        QTest::newRow("English") << int(LNG_ENGLISH);
        QTest::newRow("French") << int(LNG_FRENCH);
        QTest::newRow("Italian") << int(LNG_ITALIAN);
    }
    void mnemonicsUniquePerPage() {
        QFETCH(int, language);
        // The letter after the first single "&", lower-cased, so "&T" and "&t" count as the same
        // key.
        auto mnemonic = [](const QString& text) {
            const qsizetype at = text.indexOf(QRegularExpression("&[^&]"));
            return at < 0 ? QString() : text.mid(at + 1, 1).toLower();
        };
        run(
            nullptr,
            [&](frmMain& w) {
                auto* pages = control<QStackedWidget>(w, "tabPages");
                for (int i = 0; i < pages->count(); ++i) {
                    QStringList keys;
                    QStringList owners;
                    auto take = [&](const QString& text, const QString& owner) {
                        const QString key = mnemonic(text);
                        if (key.isEmpty()) return;
                        QVERIFY2(!keys.contains(key),
                                 qPrintable(QString("page %1: %2 and %3 share &%4")
                                                .arg(i + 1)
                                                .arg(owners.value(keys.indexOf(key)), owner, key)));
                        keys << key;
                        owners << owner;
                    };
                    // Back and Next sit outside the pages, so they are checked against every
                    // page's controls.
                    for (const char* button : {"cmdBack", "cmdForward"})
                        take(control<QPushButton>(w, button)->text(), button);
                    for (QAbstractButton* b : pages->widget(i)->findChildren<QAbstractButton*>())
                        take(b->text(), b->objectName());
                    // A label counts only with a buddy, since its mnemonic moves the focus to that
                    // buddy.
                    for (QLabel* l : pages->widget(i)->findChildren<QLabel*>())
                        if (l->buddy()) take(l->text(), l->text());
                }
                click(w, "cmdClose");
            },
            language);
    }

    // Screen readers find a name for every control, the wizard's own widgets included.
    void everyControlHasAName() {
        run(nullptr, [&](frmMain& w) {
            for (QWidget* widget : w.findChildren<QWidget*>()) {
                // Buttons, line edits, progress bars, the animation widget and every widget named
                // "lbl…" need a name. A button or label without an accessible name counts as named
                // by its text.
                const bool needsName =
                    qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                    qobject_cast<QProgressBar*>(widget) || widget->objectName() == "aniExport" ||
                    widget->objectName().startsWith("lbl");
                if (!needsName) continue;
                QString name = widget->accessibleName();
                if (auto* b = qobject_cast<QAbstractButton*>(widget); b && name.isEmpty()) name = b->text();
                if (auto* l = qobject_cast<QLabel*>(widget); l && name.isEmpty()) name = l->text();
                QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
            }
            click(w, "cmdClose");
        });
    }

    // Every page as the operator sees it, in each language, for looking at: only when LUMORA_SCREENSHOT_DIR
    // names a folder (scripts run it under a virtual X server).
    void pageScreenshots_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("German") << int(LNG_GERMAN) << "de";
        QTest::newRow("English") << int(LNG_ENGLISH) << "en";
        QTest::newRow("French") << int(LNG_FRENCH) << "fr";
        QTest::newRow("Italian") << int(LNG_ITALIAN) << "it";
    }
    void pageScreenshots() {
        QFETCH(int, language);
        QFETCH(QString, code);
        // Skipped unless the variable is set.
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        if (folder.isEmpty()) QSKIP("LUMORA_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(folder));
        auto save = [&](frmMain& w, const QString& name) {
            // Pending events are handled first, so the grab shows the page as painted after the
            // last click.
            QCoreApplication::processEvents();
            QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("export-%1-%2.png").arg(code, name))));
        };
        // A name in a folder that does not exist yet, so the file page asks to create it and the
        // scripted Yes agrees.
        QVERIFY(userStore().SaveString({}, "OutputPath", out.filePath(code + "/Messungen/Strasse-A7.txt")));
        Instrument instrument;
        QVERIFY2(instrument.start({"--model", "2100", "--generate", "40"}),
                 qPrintable(instrument.devsim.errorString()));
        delete presenter;
        presenter = new ScriptedMessagePresenter({MessageAnswer::Yes});
        run(
            &instrument.driver,
            [&](frmMain& w) {
                save(w, "1-welcome");
                click(w, "cmdForward");
                control<QRadioButton>(w, "optFileFormatText")->click();
                save(w, "2-format");
                click(w, "cmdForward");
                control<QCheckBox>(w, "chkGPS1")->click();
                save(w, "3-file");
                click(w, "cmdForward");
                save(w, "4-options");
                // A single picture mid-export, taken when the progress bar reaches 20.
                bool saved = false;
                connect(control<QProgressBar>(w, "pbrExport"), &QProgressBar::valueChanged, &w,
                        [&](int value) {
                            if (saved || value < 20) return;
                            saved = true;
                            save(w, "5-export");
                        });
                click(w, "cmdForward");
                save(w, "6-result");
                click(w, "cmdClose");
            },
            language);
        delete presenter;
        // After the first run that file exists, so Ok answers the overwrite question. Without a
        // driver the export ends on the error page.
        presenter = new ScriptedMessagePresenter({MessageAnswer::Ok});
        run(
            nullptr,
            [&](frmMain& w) {
                // Four Nexts take the wizard through the welcome, format, file and options pages
                // to the export.
                for (int i = 0; i < 4; ++i) click(w, "cmdForward");
                QCOMPARE(w.currentPage(), 7);
                save(w, "7-error");
                click(w, "cmdClose");
            },
            language);
    }

    // The newer instrument's image shows its download before the records are counted.
    void downloadProgressBeforeRecords() {
        Instrument instrument;
        // 300 generated records on the newer model, whose database image is downloaded before the
        // records are read.
        QVERIFY2(instrument.start({"--model", "2600", "--generate", "300"}),
                 qPrintable(instrument.devsim.errorString()));
        QStringList seen;
        run(&instrument.driver, [&](frmMain& w) {
            auto* label = control<QLabel>(w, "lblRecordData");
            connect(control<QProgressBar>(w, "pbrExport"), &QProgressBar::valueChanged, &w, [&] {
                // The label's first two words before any colon, so changing figures do not count
                // as a new phase; repeated phases are recorded once.
                const QString text = label->text().section(':', 0, 0).section(' ', 0, 1);
                if (seen.isEmpty() || seen.last() != text) seen << text;
            });
            exportWith(w, true, out.filePath("download.txt"), nullptr, false);
            QCOMPARE(w.currentPage(), 6);
            click(w, "cmdClose");
        });
        // At least two phases are seen: the download first, and a later one that no longer says
        // "Receiving".
        QVERIFY2(seen.size() >= 2 && seen.first() == "Receiving data", qPrintable(seen.join('|')));
        QVERIFY2(!seen.last().startsWith("Receiving"), qPrintable(seen.join('|')));
    }
};

QTEST_MAIN(TestExportWizard)
#include "tst_exportwizard.moc"
