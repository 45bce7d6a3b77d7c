// The evaluation window as the shell runs it: through the add-in contract against the virtual instrument
// holding the sample survey, with scripted message boxes and file choosers.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AddIn.h"
#include "CDriver.h"
#include "Devsim.h"
#include "Language.h"
#include "ScriptedMessagePresenter.h"
#include "SeriesPicture.h"
#include "frmMain.h"

using namespace LumoraEvaluation;

namespace {

// Looks a child widget up by object name and by type, since findChild<T*> skips children of
// another type; a missing control ends the whole test process through qFatal instead of returning
// null, so every caller can dereference the result at once.
template <typename T>
T* control(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// One column of the series table, top to bottom.
QStringList column(QWidget& w, int index) {
    // The table is read afresh on each call, so a check made right after a choice sees the rows as
    // the window rebuilt them.
    auto* table = control<QTableWidget>(w, "grdSeries");
    QStringList cells;
    // Dereferences every item, so each row must have a filled cell in the asked column.
    for (int row = 0; row < table->rowCount(); ++row) cells << table->item(row, index)->text();
    return cells;
}

// Indices of the class, limit and verdict columns; they match the ten-cell rows of the rules test,
// where cells 7, 8 and 9 read "R5", "100.0" and "pass".
constexpr int kClass = 7, kLimit = 8, kVerdict = 9;

// setCurrentIndex alone emits only currentIndexChanged, so activated is emitted by hand; code that
// reacts only to an operator's pick, like opening the rule-file chooser for the last entry, runs
// as if the operator had chosen.
void choose(QWidget& w, const char* combo, int index) {
    auto* box = control<QComboBox>(w, combo);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// An instrument served by lumora-devsim and a driver connected to it.
struct Instrument {
    // Declared before the driver, so it is built first and destroyed last, after the driver that
    // talks to its port.
    Devsim devsim;
    CDriver driver;
    // Fails when the simulator does not start or the port does not open; the serial given here
    // reappears in the proposed report and GIS file names.
    bool start(const QStringList& records) {
        QStringList arguments{"--short-version", "HRV-F1 2.05",
                              "--long-version",  "Kavell HRV-2100+ Version HRV-F1 2.05 14.03.11",
                              "--serial",        "352100417"};
        if (!devsim.start(arguments + QStringList{"--records"} + records)) return false;
        // The driver reaches the simulator through the port the simulator reports, so start must
        // succeed before the driver is set up.
        driver.setComPort(devsim.port());
        driver.setComInitializeTimeoOut(300);
        driver.setComReadTimeOut(5000);
        // Only OPS_OK counts as connected; any other result makes start return false.
        return driver.OpenPort() == OPS_OK;
    }
};

// True only if the file opens and every byte is written; WriteOnly truncates, so a file from an
// earlier row or test is replaced, and a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class TestEvaluationWindow : public QObject {
    Q_OBJECT

    QTemporaryDir out;
    // Owned by the test: init creates one with no answers and cleanup deletes it; tests that
    // expect a message delete it first and put in one scripted to answer Ok, and the count of
    // shown messages is checked after run returns.
    ScriptedMessagePresenter* presenter = nullptr;
    // Each proposed path the report chooser received, in order, so the default names can be
    // checked after the window is gone.
    QStringList proposedReports;
    // What the report chooser returns; the GIS button uses the same chooser, and an empty string
    // stands for a cancelled choice.
    QString reportChoice;
    // What the rule-file chooser returns; empty means cancelled, and the window then keeps the
    // rule set already in use.
    QString ruleChoice;

    // Runs the add-in through its contract; `script` drives the window once it has read the database.
    // Whatever the script leaves open is closed, so a failed check never hangs the test.
    void run(CDriver* driver, const std::function<void(frmMain&)>& script, qint32 language = LNG_ENGLISH,
             bool reads = true) {
        auto environment = std::make_shared<WindowEnvironment>();
        environment->presenter = presenter;
        // Captures this, so a choice the script changes while the window is open, as otherRuleFile
        // does with ruleChoice, is returned on the next call.
        environment->chooseReportFile = [this](const QString&, const QString& proposed, const QString&) {
            proposedReports << proposed;
            return reportChoice;
        };
        environment->chooseRuleFile = [this](const QString&, const QString&, const QString&) {
            return ruleChoice;
        };
        // A fixed clock keeps the date part of the proposed default names stable, so saveReport
        // and saveGisFile can compare them exactly.
        environment->now = [] { return QDateTime(QDate(2026, 4, 16), QTime(9, 30)); };
        // The proposed names therefore start with the temporary folder's path.
        environment->documentsFolder = out.path();
        LumoraEvaluation::AddIn addIn(environment);
        ::AddIn& contract = addIn;
        contract.setLanguage(language);
        bool shown = false;
        // Run blocks while the modal window runs its own event loop, so the script can only be
        // started from a timer that fires inside that loop, here every 5 ms.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<frmMain*>(QApplication::activeModalWidget());
            // Waits for a modal frmMain that has finished reading; shown keeps the script from
            // starting twice, since the script itself spins the event loop with clicks and waits
            // and the timer could fire again before poll.stop takes effect.
            if (!window || shown || !window->databaseRead()) return;
            shown = true;
            poll.stop();
            // Focus checks and key clicks need the window active; if it does not become active the
            // script still runs, with only a warning.
            QApplication::setActiveWindow(window);
            if (!QTest::qWaitForWindowActive(window)) qWarning("the window did not become active");
            script(*window);
            // Rejecting ends the modal loop so Run can return; it is skipped when the script
            // already closed the window, as keyboard does with Escape.
            if (window->isVisible()) window->reject();
        });
        poll.start();
        contract.Run(driver);
        // With reads false the window never finishes reading, the script never runs and shown
        // stays false; a mismatch fails the calling test.
        QCOMPARE(shown, reads);
    }

private slots:
    // The C locale gives the number cells a dot and a comma as group separator, which the expected
    // "316.5" and "100.0" rely on; screenshots changes it and sets it back.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Each test starts with a fresh presenter and no chosen files, so a choice or message of one
    // test never counts in another.
    void init() {
        presenter = new ScriptedMessagePresenter;
        proposedReports.clear();
        reportChoice.clear();
        ruleChoice.clear();
    }
    void cleanup() { delete presenter; }

    void tableFromTheSurvey() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        run(&instrument.driver, [&](frmMain& w) {
            // Column 1 holds each series' count and column 2 its mean, rounded to one decimal.
            QCOMPARE(column(w, 1), QStringList({"10", "8", "9", "7", "9"}));
            QCOMPARE(column(w, 2), QStringList({"316.5", "193.9", "143.4", "231.9", "176.6"}));
            QCOMPARE(column(w, kClass), QStringList({"R5", "R3", "R2", "R4", "R3"}));
            // White markings are judged against 100, yellow ones against 80: the colour codes of the records.
            QCOMPARE(column(w, kLimit), QStringList({"100.0", "80.0", "100.0", "100.0", "80.0"}));
            QCOMPARE(column(w, kVerdict), QStringList(5, "pass"));
            QVERIFY(column(w, 0).at(0).endsWith("Arnfeld, Randlinie rechts"));
            // The status line gives the series and record totals of the survey.
            QCOMPARE(control<QLabel>(w, "lblStatus")->text(), QString("5 series in 43 records"));
            // Every record says its colour and this rule set knows no surfaces.
            QVERIFY(!control<QComboBox>(w, "cboColour")->isEnabled());
            QVERIFY(!control<QComboBox>(w, "cboSurface")->isEnabled());
            QVERIFY(control<QPushButton>(w, "cmdSaveReport")->isEnabled());
            // The chart and the map show the selected series.
            auto* table = control<QTableWidget>(w, "grdSeries");
            // The first row starts selected with the table focused, so the Down key moves to row 1
            // and both pictures must follow it, compared by label with series[1].
            QCOMPARE(table->currentRow(), 0);
            QVERIFY(table->hasFocus());
            QTest::keyClick(table, Qt::Key_Down);
            for (const char* picture : {"picChart", "picMap"}) {
                auto* p = control<SeriesPicture>(w, picture);
                QVERIFY(p->series());
                QCOMPARE(p->series()->label, w.evaluation().series[1].label);
                QVERIFY(!p->accessibleName().isEmpty());
                QVERIFY(p->accessibleDescription().endsWith("Arnfeld, Leitlinie"));
            }
        });
        // Reading and showing the survey raises no message at all.
        QCOMPARE(presenter->shown.size(), 0);
    }

    void choicesChangeTheVerdicts() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        run(&instrument.driver, [&](frmMain& w) {
            // The limit box stays disabled until the own-limit box is checked; checking it also
            // moves focus there.
            auto* limit = control<QDoubleSpinBox>(w, "txtLimit");
            QVERIFY(!limit->isEnabled());
            control<QCheckBox>(w, "chkOwnLimit")->click();
            QVERIFY(limit->isEnabled());
            QVERIFY(limit->hasFocus());
            limit->setValue(200);
            // Against 200, only the means 316.5 and 231.9 pass; 193.9, 143.4 and 176.6 fail.
            QCOMPARE(column(w, kVerdict), QStringList({"pass", "fail", "fail", "pass", "fail"}));
            QCOMPARE(column(w, kLimit), QStringList(5, "200.0"));
            // The classes stay those of the rule set.
            QCOMPARE(column(w, kClass), QStringList({"R5", "R3", "R2", "R4", "R3"}));
            // Unchecking brings back the rule set's limits of 100 and 80, under which every series
            // passes again.
            control<QCheckBox>(w, "chkOwnLimit")->click();
            QCOMPARE(column(w, kVerdict), QStringList(5, "pass"));

            choose(w, "cboRuleSet", 2);  // US minimum
            QCOMPARE(column(w, kLimit), QStringList(5, "50.0"));
            // Under the US set every series is judged against 50 and gets the same class.
            QCOMPARE(column(w, kClass), QStringList(5, "70mph+"));

            choose(w, "cboRuleSet", 1);  // EN 1436 Qd: the surface decides the white markings' classes
            auto* surface = control<QComboBox>(w, "cboSurface");
            QVERIFY(surface->isEnabled());
            QCOMPARE(column(w, kClass), QStringList({"Q3", "Q1", "Q3", "Q3", "Q1"}));
            // Surface index 1 only changes the first series, from Q3 to Q4 with limit 130; the
            // rows judged against 80 keep Q1 and their limit.
            surface->setCurrentIndex(1);
            QCOMPARE(column(w, kClass), QStringList({"Q4", "Q1", "Q3", "Q3", "Q1"}));
            QCOMPARE(column(w, kLimit), QStringList({"130.0", "80.0", "130.0", "130.0", "80.0"}));
        });
        QCOMPARE(presenter->shown.size(), 0);
    }

    // Records without a colour code take the operator's choice.
    void colourOfRecordsWithoutCode() {
        // Three readings without a colour code; their mean is (90 + 85 + 95) / 3 = 90.
        const QString records = out.filePath("nocolour.json");
        QVERIFY(
            writeFile(records, R"({"series": [{"time": "2026-05-02 10:00:00", "texts": {"location": "Kamp"},
            "measurements": [{"time": "2026-05-02 10:01:00", "rl": 90, "qd": 100},
                             {"time": "2026-05-02 10:02:00", "rl": 85, "qd": 100},
                             {"time": "2026-05-02 10:03:00", "rl": 95, "qd": 100}]}]})"));
        Instrument instrument;
        QVERIFY2(instrument.start({records}), qPrintable(instrument.devsim.errorString()));
        run(&instrument.driver, [&](frmMain& w) {
            auto* colour = control<QComboBox>(w, "cboColour");
            // The colour box is enabled because the records carry no code; with the first colour
            // the mean of 90 reaches only R0 and fails, with index 1 it reaches R1 and passes.
            QVERIFY(colour->isEnabled());
            QCOMPARE(column(w, kClass), QStringList{"R0"});
            QCOMPARE(column(w, kVerdict), QStringList{"fail"});
            colour->setCurrentIndex(1);
            QCOMPARE(column(w, kClass), QStringList{"R1"});
            QCOMPARE(column(w, kVerdict), QStringList{"pass"});
        });
    }

    void otherRuleFile() {
        const QString good = out.filePath("contract.json");
        QVERIFY(writeFile(good, R"({"id": "a7", "name": "Contract A7", "source": "Lot 3 of the A7 contract",
            "rules": [{"quantity": "RL", "classes": [{"name": "A", "minimum": 250}], "below": "-",
                       "requiredMinimum": 250}]})"));
        const QString broken = out.filePath("broken.json");
        QVERIFY(writeFile(broken, "{\"rules\": ["));
        delete presenter;
        // One Ok answer for the one message the broken file raises.
        presenter = new ScriptedMessagePresenter({MessageAnswer::Ok});
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        run(&instrument.driver, [&](frmMain& w) {
            auto* rules = control<QComboBox>(w, "cboRuleSet");
            // The last entry opens the rule-file chooser instead of naming a set.
            const int other = rules->count() - 1;
            // Cancelled: the set in use stays.
            choose(w, "cboRuleSet", other);
            QCOMPARE(rules->currentIndex(), 0);
            ruleChoice = good;
            choose(w, "cboRuleSet", other);
            QCOMPARE(rules->currentText(), QString("Contract A7"));
            // The loaded set becomes a new entry, so the count grows by one and the chooser entry
            // stays last.
            QCOMPARE(rules->count(), other + 2);
            QCOMPARE(control<QLabel>(w, "lblSource")->text(), QString("Lot 3 of the A7 contract"));
            // With a single class and minimum 250, only the series with mean 316.5 passes.
            QCOMPARE(column(w, kVerdict), QStringList({"pass", "fail", "fail", "fail", "fail"}));
            // A file that is no rule set is refused with a message; the contract stays in use.
            ruleChoice = broken;
            // The chooser is again the last entry, now one further down than before.
            choose(w, "cboRuleSet", rules->count() - 1);
            QCOMPARE(rules->currentText(), QString("Contract A7"));
            QCOMPARE(column(w, kVerdict), QStringList({"pass", "fail", "fail", "fail", "fail"}));
        });
        QCOMPARE(presenter->shown.size(), 1);
        QVERIFY2(presenter->shown[0].text.contains("broken.json"), qPrintable(presenter->shown[0].text));
    }

    void saveReport() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        // Chosen without an extension; the window adds .pdf, so the file is looked for under that
        // name below.
        const QString chosen = out.filePath("Abnahme A7");
        reportChoice = chosen;
        run(&instrument.driver, [&](frmMain& w) {
            control<QPushButton>(w, "cmdSaveReport")->click();
            QVERIFY2(control<QLabel>(w, "lblStatus")->text().startsWith("Report written: "),
                     qPrintable(control<QLabel>(w, "lblStatus")->text()));
        });
        // The proposed default joins the documents folder, the instrument's serial and the fixed
        // date.
        QCOMPARE(proposedReports, QStringList{out.filePath("Evaluation-352100417-2026-04-16.pdf")});
        QCOMPARE(presenter->shown.size(), 0);
        QFile pdf(chosen + ".pdf");
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes are the PDF header.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // The survey as a GeoPackage through the same file chooser, read back by GDAL's own tool.
    void saveGisFile() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        const QString chosen = out.filePath("Strecke A7");
        reportChoice = chosen;
        int records = 0;
        run(&instrument.driver, [&](frmMain& w) {
            // Records are counted while the window is open, since the survey goes with it; deleted
            // records are left out, as the GIS file leaves them out.
            for (const SurveyRecord& r : w.survey().records) records += r.deleted ? 0 : 1;
            auto* button = control<QPushButton>(w, "cmdSaveGis");
            QVERIFY(!button->accessibleName().isEmpty());
            button->click();
            QVERIFY2(control<QLabel>(w, "lblStatus")->text().startsWith("GIS file written: "),
                     qPrintable(control<QLabel>(w, "lblStatus")->text()));
        });
        QCOMPARE(proposedReports, QStringList{out.filePath("Evaluation-352100417-2026-04-16.gpkg")});
        QCOMPARE(presenter->shown.size(), 0);
        // The window adds .gpkg to a name without a GIS extension.
        const QString file = chosen + ".gpkg";
        QVERIFY(QFile::exists(file));
        QVERIFY(records > 0);
        const QString ogrinfo = QStandardPaths::findExecutable("ogrinfo");
        // The checks above still run when GDAL's tool is missing; only the read-back is skipped.
        if (ogrinfo.isEmpty()) QSKIP("ogrinfo (gdal-bin) is not installed");
        QProcess info;
        // Read-only and summary-only, asking just for the measurements layer.
        info.start(ogrinfo, {"-ro", "-so", file, "measurements"});
        QVERIFY(info.waitForFinished(60000));
        const QString summary = QString::fromUtf8(info.readAllStandardOutput());
        QCOMPARE(info.exitCode(), 0);
        QVERIFY2(summary.contains("Layer name: measurements"), qPrintable(summary));
        // One feature per non-deleted record; the trailing newline keeps, say, 43 from matching
        // 430.
        QVERIFY2(summary.contains(QString("Feature Count: %1\n").arg(records)), qPrintable(summary));
    }

    // A GIS file that cannot be written: the operator is told why, and the window stays.
    void gisFileThatCannotBeWritten() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        // The folder does not exist, so writing fails; the name has its extension, so the window
        // keeps it as given.
        reportChoice = out.filePath("missing/folder/survey.gpkg");
        delete presenter;
        presenter = new ScriptedMessagePresenter({MessageAnswer::Ok});
        run(&instrument.driver, [&](frmMain& w) {
            control<QPushButton>(w, "cmdSaveGis")->click();
            // The status line keeps the survey summary instead of claiming a written file, and the
            // window stays open.
            QCOMPARE(control<QLabel>(w, "lblStatus")->text(), QString("5 series in 43 records"));
            QVERIFY(w.isVisible());
        });
        QCOMPARE(presenter->shown.size(), 1);
        QVERIFY2(presenter->shown[0].text.contains("survey.gpkg"), qPrintable(presenter->shown[0].text));
        QCOMPARE(presenter->shown[0].icon, MessageIcon::Critical);
        QVERIFY(!QFile::exists(reportChoice));
    }

    // An instrument that falls silent while its database arrives: the operator is told and the window goes.
    void instrumentStopsAnswering() {
        Devsim devsim;
        // A generated database that the simulator stops sending partway through.
        QVERIFY2(devsim.start({"--model", "2600", "--generate", "200", "--stop-after", "40"}),
                 qPrintable(devsim.errorString()));
        CDriver driver;
        driver.setComPort(devsim.port());
        // A shorter read timeout than the other tests, so the driver reports the silence sooner.
        driver.setComReadTimeOut(1000);
        QCOMPARE(driver.OpenPort(), OPS_OK);
        delete presenter;
        presenter = new ScriptedMessagePresenter({MessageAnswer::Ok});
        run(
            &driver, [](frmMain&) {}, LNG_ENGLISH, false);
        QCOMPARE(presenter->shown.size(), 1);
        // The message says why, in the driver's words.
        QCOMPARE(presenter->shown[0].text, QString("The database could not be read: Timeout"));
        QCOMPARE(presenter->shown[0].icon, MessageIcon::Critical);
    }

    // Close while the database arrives: the reading stops at its next record and the window goes, silently.
    void closeWhileReading() {
        Devsim devsim;
        // A generated database large enough that progress is reported while the window is still
        // reading.
        QVERIFY2(devsim.start({"--model", "2600", "--generate", "3000"}), qPrintable(devsim.errorString()));
        CDriver driver;
        driver.setComPort(devsim.port());
        driver.setComReadTimeOut(5000);
        QCOMPARE(driver.OpenPort(), OPS_OK);
        bool closed = false;
        int seenRecords = -1;
        // The first progress report that finds the window open checks the reading state and clicks
        // Close; closed keeps later reports from clicking again.
        connect(&driver, &CDriver::DatabaseImageProgress, this, [&](qint64, qint64) {
            auto* window = qobject_cast<frmMain*>(QApplication::activeModalWidget());
            if (closed || !window) return;
            closed = true;
            // While reading, saving and the rule-set choice are disabled.
            QVERIFY(window->reading());
            QVERIFY(!control<QPushButton>(*window, "cmdSaveReport")->isEnabled());
            QVERIFY(!control<QComboBox>(*window, "cboRuleSet")->isEnabled());
            control<QPushButton>(*window, "cmdClose")->click();
            // The window stays until the reading has stopped.
            QVERIFY(window->isVisible());
            // Records how many records the survey holds when the window finally finishes; a count
            // of 0 shows nothing partly read was kept.
            connect(window, &QDialog::finished, this,
                    [&seenRecords, window] { seenRecords = int(window->survey().records.size()); });
        });
        run(
            &driver, [](frmMain&) {}, LNG_ENGLISH, false);
        QVERIFY(closed);
        QCOMPARE(seenRecords, 0);
        QCOMPARE(presenter->shown.size(), 0);
    }

    void emptyDatabase() {
        const QString records = out.filePath("empty.json");
        // A survey with no series at all still counts as read, so the script runs.
        QVERIFY(writeFile(records, R"({"series": []})"));
        Instrument instrument;
        QVERIFY2(instrument.start({records}), qPrintable(instrument.devsim.errorString()));
        run(&instrument.driver, [&](frmMain& w) {
            QCOMPARE(control<QTableWidget>(w, "grdSeries")->rowCount(), 0);
            QCOMPARE(control<QLabel>(w, "lblStatus")->text(), QString("The database holds no measurements."));
            QVERIFY(!control<QPushButton>(w, "cmdSaveReport")->isEnabled());
            // With no rows nothing is selected and the chart has no series.
            QVERIFY(!control<SeriesPicture>(w, "picChart")->series());
        });
        QCOMPARE(presenter->shown.size(), 0);
    }

    // A folder that is not there: the operator is told, and nothing claims the report was written.
    void reportThatCannotBeWritten() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        // The folder does not exist, so writing fails and no file may appear.
        reportChoice = out.filePath("missing/folder/report.pdf");
        delete presenter;
        presenter = new ScriptedMessagePresenter({MessageAnswer::Ok});
        run(&instrument.driver, [&](frmMain& w) {
            control<QPushButton>(w, "cmdSaveReport")->click();
            // The status line keeps the survey summary.
            QCOMPARE(control<QLabel>(w, "lblStatus")->text(), QString("5 series in 43 records"));
        });
        QCOMPARE(presenter->shown.size(), 1);
        // The message names the file that could not be written and is shown as critical.
        QVERIFY2(presenter->shown[0].text.contains("report.pdf"), qPrintable(presenter->shown[0].text));
        QCOMPARE(presenter->shown[0].icon, MessageIcon::Critical);
        QVERIFY(!QFile::exists(reportChoice));
    }

    void keyboard() {
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        bool closed = false;
        run(&instrument.driver, [&](frmMain& w) {
            // Every control the keyboard reaches has a name for screen readers, in a sensible order.
            control<QComboBox>(w, "cboRuleSet")->setFocus();
            QStringList order;
            for (int i = 0; i < 7; ++i) {
                QWidget* focus = QApplication::focusWidget();
                QVERIFY(focus);
                // Buttons may do without an accessible name, their text naming them.
                QVERIFY2(!focus->accessibleName().isEmpty() || focus->inherits("QAbstractButton"),
                         qPrintable(focus->objectName()));
                order << focus->objectName();
                QTest::keyClick(focus, Qt::Key_Tab);
            }
            // Seven Tab steps end back at the rule set, so focus wraps instead of leaving the
            // window.
            QCOMPARE(order, QStringList({"cboRuleSet", "chkOwnLimit", "grdSeries", "cmdSaveReport",
                                         "cmdSaveGis", "cmdClose", "cboRuleSet"}));
            // The mnemonic of the own limit reaches its box.
            QTest::keyClick(&w, Qt::Key_L, Qt::AltModifier);
            // QTRY waits, since the mnemonic's effects may arrive through the event loop.
            QTRY_VERIFY(control<QCheckBox>(w, "chkOwnLimit")->isChecked());
            QTRY_VERIFY(control<QDoubleSpinBox>(w, "txtLimit")->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Escape from the focused limit box closes the window; this is noted here because the
            // window is gone once run returns.
            closed = !w.isVisible();
        });
        QVERIFY(closed);
    }

    // Pictures of the window for the documentation, when LUMORA_SCREENSHOT_DIR names a folder.
    void screenshots_data() {
        // Each row pairs a language with the locale code used for number formats and for the file
        // names.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("German") << int(LNG_GERMAN) << "de";
        QTest::newRow("English") << int(LNG_ENGLISH) << "en";
        QTest::newRow("French") << int(LNG_FRENCH) << "fr";
        QTest::newRow("Italian") << int(LNG_ITALIAN) << "it";
    }
    void screenshots() {
        QFETCH(int, language);
        QFETCH(QString, code);
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        // Without the variable the test is skipped, not failed.
        if (folder.isEmpty()) QSKIP("LUMORA_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(folder));
        QLocale::setDefault(QLocale(code));
        const auto save = [&](QWidget& w, const QString& name) {
            QVERIFY(
                w.grab().save(QDir(folder).filePath(QStringLiteral("evaluation-%1%2.png").arg(code, name))));
        };
        {
            // A larger database, taken while its image arrives.
            Devsim devsim;
            QVERIFY2(devsim.start({"--model", "2600", "--generate", "3000"}),
                     qPrintable(devsim.errorString()));
            CDriver driver;
            driver.setComPort(devsim.port());
            driver.setComReadTimeOut(5000);
            QCOMPARE(driver.OpenPort(), OPS_OK);
            bool taken = false;
            connect(&driver, &CDriver::DatabaseImageProgress, this, [&](qint64 received, qint64 announced) {
                auto* window = qobject_cast<frmMain*>(QApplication::activeModalWidget());
                // The picture is taken once a third of the announced bytes has arrived; with 9000
                // announced, from 3000 received on, and taken keeps it to one picture.
                if (taken || !window || received < announced / 3) return;
                taken = true;
                save(*window, "-reading");
            });
            run(
                &driver, [](frmMain&) {}, language);
            QVERIFY(taken);
        }
        Instrument instrument;
        QVERIFY2(instrument.start({LUMORA_SURVEY}), qPrintable(instrument.devsim.errorString()));
        run(
            &instrument.driver,
            [&](frmMain& w) {
                // Row 2 selected and an own limit of 150 give the picture a chosen series and
                // mixed verdicts; the short wait lets the window repaint before the grab.
                control<QTableWidget>(w, "grdSeries")->setCurrentCell(2, 0);
                control<QCheckBox>(w, "chkOwnLimit")->click();
                control<QDoubleSpinBox>(w, "txtLimit")->setValue(150);
                QTest::qWait(200);
                save(w, "");
            },
            language);
        // Puts back the locale that initTestCase set for the other tests.
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(TestEvaluationWindow)
#include "tst_evaluationwindow.moc"
