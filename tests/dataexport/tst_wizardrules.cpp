// The export wizard's decisions, without its window: buttons per page, file names, GPS label, where a run
// leads and what the result page says, the file-name checks and the add-in's texts.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ExportTexts.h"
#include "FileBrowser.h"
#include "Language.h"
#include "WizardRules.h"

using namespace LumoraDataExport;

// Lets the two enums be used as QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(ExportFailure)
Q_DECLARE_METATYPE(MessageIcon)

class TestWizardRules : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Pages 1 to 7. Back is off on the welcome, result and error pages, and Forward is off on the
    // result and error pages. The close button shows text 303 before a run ends and 304 after it.
    // Forward stays the default button until the run is over.
    void buttons_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("closeText");
        QTest::addColumn<bool>("forwardDefault");
        QTest::newRow("welcome") << 1 << false << true << 303 << true;
        QTest::newRow("format") << 2 << true << true << 303 << true;
        QTest::newRow("file") << 3 << true << true << 303 << true;
        QTest::newRow("options") << 4 << true << true << 303 << true;
        QTest::newRow("export") << 5 << true << true << 303 << true;
        QTest::newRow("result") << 6 << false << false << 304 << false;
        QTest::newRow("error") << 7 << false << false << 304 << false;
    }
    // QTEST compares each field with the column of the same name in the current row.
    void buttons() {
        QFETCH(int, page);
        const ButtonStates s = WizardRules::buttonsFor(page);
        QTEST(s.backEnabled, "back");
        QTEST(s.forwardEnabled, "forward");
        QTEST(s.closeText, "closeText");
        QTEST(s.forwardDefault, "forwardDefault");
    }

    // The page's text numbers are added to LNG_ENGLISH to find the English text. lookup returns a
    // pointer, which the test dereferences.
    void pageTexts_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("welcome") << 1 << "Data export assistant"
                                 << "Operation manual";
        QTest::newRow("file") << 3 << "File name"
                              << "Input the name of the export file";
        QTest::newRow("error") << 7 << "Error"
                               << "Communication error detected";
    }
    void pageTexts() {
        QFETCH(int, page);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QCOMPARE(*exportTexts().lookup(LNG_ENGLISH + WizardRules::titleText(page)), title);
        QCOMPARE(*exportTexts().lookup(LNG_ENGLISH + WizardRules::descriptionText(page)), description);
    }

    // true means the welcome page is skipped and the wizard opens on the format page.
    void startPage() {
        QCOMPARE(WizardRules::startPage(false), int(PageWelcome));
        QCOMPARE(WizardRules::startPage(true), int(PageFormat));
    }

    // Only the extension of the last path part is replaced: a dot in a folder name does not count,
    // and a leading dot marks a hidden name, not an extension. Empty names and names ending in a
    // separator come back unchanged.
    void fileNameForFormat_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text name, workbook chosen") << "/data/export.txt"
                                                    << ".xlsx"
                                                    << "/data/export.xlsx";
        QTest::newRow("workbook name, text chosen") << "/data/export.xlsx"
                                                    << ".txt"
                                                    << "/data/export.txt";
        QTest::newRow("already right") << "/data/export.txt"
                                       << ".txt"
                                       << "/data/export.txt";
        // Letter case counts: the extension is written as the format has it.
        QTest::newRow("upper case") << "/data/EXPORT.TXT"
                                    << ".txt"
                                    << "/data/EXPORT.txt";
        QTest::newRow("no extension") << "/data/Data"
                                      << ".xlsx"
                                      << "/data/Data.xlsx";
        QTest::newRow("point in a folder only") << "/da.ta/export"
                                                << ".txt"
                                                << "/da.ta/export.txt";
        QTest::newRow("hidden name") << "/data/.export"
                                     << ".txt"
                                     << "/data/.export.txt";
        QTest::newRow("empty stays empty") << ""
                                           << ".txt"
                                           << "";
        QTest::newRow("a folder stays") << "/data/"
                                        << ".txt"
                                        << "/data/";
    }
    // Example: "/data/EXPORT.TXT" with ".txt" gives "/data/EXPORT.txt". The base name keeps its
    // case, and the extension takes the case it is given.
    void fileNameForFormat() {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QTEST(WizardRules::fileNameForFormat(fileName, extension), "expected");
    }

    // The label is "File name:  " followed by the export name with its extension dropped and the
    // GPS suffix appended. It is empty when neither box is ticked or the name is a folder.
    void gpsLabel_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("pcx5");
        QTest::addColumn<bool>("comma");
        QTest::addColumn<QString>("label");
        QTest::newRow("no box") << "/data/export.txt" << false << false << "";
        QTest::newRow("PCX5") << "/data/export.txt" << true << false << "File name:  /data/export_gps.wpt";
        QTest::newRow("comma-delimited")
            << "/data/export.xlsx" << false << true << "File name:  /data/export_gps.txt";
        QTest::newRow("a folder") << "/data/" << true << false << "";
    }
    void gpsLabel() {
        QFETCH(QString, fileName);
        QFETCH(bool, pcx5);
        QFETCH(bool, comma);
        QTEST(WizardRules::gpsLabel(fileName, pcx5, comma, LNG_ENGLISH), "label");
    }

    // Each box alone selects its format, and neither box gives no waypoint file. The suffix
    // depends only on whether PCX5 is chosen.
    void gpsFormat() {
        QCOMPARE(WizardRules::gpsFormat(true, false), std::optional(WaypointFormat::Pcx5));
        QCOMPARE(WizardRules::gpsFormat(false, true), std::optional(WaypointFormat::CommaDelimited));
        QCOMPARE(WizardRules::gpsFormat(false, false), std::nullopt);
        QCOMPARE(WizardRules::gpsSuffix(true), QString("_gps.wpt"));
        QCOMPARE(WizardRules::gpsSuffix(false), QString("_gps.txt"));
    }

    // Maps each failure to the next page, a message text number (0 for none), the icon and whether
    // to switch back to the text format. Workbook start, row and save failures return to the
    // format page, page 2, with a critical message and the switch to text. A failure to fit column
    // widths still reaches the result page, but with a warning. A communication failure goes to
    // the error page without a message.
    void afterRun_data() {
        QTest::addColumn<ExportFailure>("failure");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("message");
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<bool>("toText");
        QTest::newRow("success") << ExportFailure::None << 6 << 0 << MessageIcon::None << false;
        QTest::newRow("no answer") << ExportFailure::Communication << 7 << 0 << MessageIcon::None << false;
        QTest::newRow("workbook start")
            << ExportFailure::WorkbookStart << 2 << 401 << MessageIcon::Critical << true;
        QTest::newRow("workbook row")
            << ExportFailure::WorkbookRow << 2 << 402 << MessageIcon::Critical << true;
        QTest::newRow("workbook save")
            << ExportFailure::WorkbookSave << 2 << 407 << MessageIcon::Critical << true;
        QTest::newRow("column widths")
            << ExportFailure::WorkbookFit << 6 << 406 << MessageIcon::Warning << false;
        QTest::newRow("other") << ExportFailure::Other << 6 << 408 << MessageIcon::Critical << false;
    }
    void afterRun() {
        QFETCH(ExportFailure, failure);
        // Only failure is set; the other fields of the result keep their defaults.
        ExportResult r;
        r.failure = failure;
        const RunOutcome o = WizardRules::afterRun(r);
        QTEST(o.page, "page");
        QTEST(o.message, "message");
        QTEST(o.icon, "icon");
        QTEST(o.toTextFormat, "toText");
    }

    // Either no records, or no record exported, gives the "Database empty" text, and the Open File
    // button stays off. One record takes the singular sentence. The note that the data is kept is
    // added only when deletion was asked for, it did not happen and the failure is None: the
    // WorkbookFit row asks and does not clear, yet gets no note. Any other failure replaces the
    // success text with the error number and description.
    void resultState_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("exported");
        QTest::addColumn<ExportFailure>("failure");
        QTest::addColumn<bool>("clearAsked");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("openFile");
        const QString kept =
            "\n\nThe data could not be deleted from the device. The exported files are kept.";
        QTest::newRow("empty database") << 0 << 0 << ExportFailure::None << false << false
                                        << "Database empty. No data exported." << false;
        QTest::newRow("every record deleted") << 3 << 0 << ExportFailure::None << false << false
                                              << "Database empty. No data exported." << false;
        QTest::newRow("one") << 1 << 1 << ExportFailure::None << false << false
                             << "1 Set of Data has been exported successfully" << true;
        QTest::newRow("several") << 5 << 4 << ExportFailure::None << false << false
                                 << "4 Sets of Data have been exported successfully" << true;
        QTest::newRow("deleted afterwards") << 5 << 4 << ExportFailure::None << true << true
                                            << "4 Sets of Data have been exported successfully" << true;
        QTest::newRow("deletion failed") << 5 << 4 << ExportFailure::None << true << false
                                         << "4 Sets of Data have been exported successfully" + kept << true;
        QTest::newRow("columns not fitted") << 5 << 4 << ExportFailure::WorkbookFit << true << false
                                            << "4 Sets of Data have been exported successfully" << true;
        // A file that could not be written is no success, however many records were read.
        QTest::newRow("file failed")
            << 5 << 3 << ExportFailure::Other << false << false
            << "The following error appeared while exporting the data’s:\r\n[75] disk full" << false;
    }
    void resultState() {
        QFETCH(int, count);
        QFETCH(int, exported);
        QFETCH(ExportFailure, failure);
        QFETCH(bool, clearAsked);
        QFETCH(bool, cleared);
        ExportResult r;
        r.count = count;
        r.exported = exported;
        r.failure = failure;
        r.cleared = cleared;
        // The number and description appear in the text only in the "file failed" row, as "[75]
        // disk full".
        r.errorNumber = 75;
        r.errorDescription = "disk full";
        const ResultState s = WizardRules::resultState(r, clearAsked, LNG_ENGLISH);
        QTEST(s.text, "text");
        QTEST(s.openFileEnabled, "openFile");
    }

    // Turns a filter of "|"-separated description and pattern pairs into Qt's ";;" form. "*.*"
    // becomes "*", and several ";"-separated patterns become a space-separated list in parentheses
    // after the description.
    void dialogFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("workbook") << "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*"
                                  << "Excel Files (*.xlsx);;All Files (*)";
        QTest::newRow("German text") << "Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*"
                                     << "Textdateien (*.txt);;Alle Dateien (*)";
        QTest::newRow("several patterns") << "Pictures|*.png;*.jpg"
                                          << "Pictures (*.png *.jpg)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dialogFilter() {
        QFETCH(QString, filter);
        QTEST(FileBrowser::dialogFilter(filter), "expected");
    }

    // Names are relative to the temporary folder, except the empty one, which check() passes on as
    // it is.
    void check_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("check");
        QTest::newRow("new file") << "new.txt" << int(FileBrowser::Check::Valid);
        QTest::newRow("existing file") << "existing.txt" << int(FileBrowser::Check::Exists);
        QTest::newRow("missing folder") << "missing/deeper/new.txt" << int(FileBrowser::Check::MissingFolder);
        QTest::newRow("a folder") << "folder" << int(FileBrowser::Check::Invalid);
        QTest::newRow("ends with a separator") << "folder/" << int(FileBrowser::Check::Invalid);
        QTest::newRow("forbidden character") << "a?b.txt" << int(FileBrowser::Check::Invalid);
        QTest::newRow("inside a file") << "existing.txt/new.txt" << int(FileBrowser::Check::Invalid);
        QTest::newRow("empty") << "" << int(FileBrowser::Check::Invalid);
    }
    void check() {
        QFETCH(QString, name);
        QFETCH(int, check);
        // The folder and the file are made again for each row. mkpath succeeds when the folder
        // already exists, and opening for writing only empties the file.
        QVERIFY(QDir(dir.path()).mkpath("folder"));
        QFile existing(dir.filePath("existing.txt"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // Example: "missing/deeper/new.txt" becomes an absolute path whose folder doesn't exist,
        // so the result is MissingFolder. "existing.txt/new.txt" puts a file where a folder should
        // be, so it is Invalid.
        QCOMPARE(int(FileBrowser::check(name.isEmpty() ? name : dir.filePath(name))), check);
    }

    // A name without a folder is refused even though it is otherwise a plain file name.
    void relativeNamesAreInvalid() {
        QCOMPARE(FileBrowser::check("export.txt"), FileBrowser::Check::Invalid);
    }

    // The questions the field asks while checking, and what the answers do.
    void validate_data() {
        // Each row names the question the browser should ask ("" for none) and the answer given to
        // it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("valid");
        QTest::newRow("create the folder") << "made/new.txt" << true << "folder" << true;
        QTest::newRow("keep the folder missing") << "notmade/new.txt" << false << "folder" << false;
        QTest::newRow("overwrite") << "present.txt" << true << "overwrite" << true;
        QTest::newRow("do not overwrite") << "present.txt" << false << "overwrite" << false;
        QTest::newRow("invalid") << "bad|name.txt" << true << "invalid" << false;
        QTest::newRow("fine") << "fresh.txt" << true << "" << true;
    }
    void validate() {
        QFETCH(QString, name);
        QFETCH(bool, answer);
        QFETCH(QString, asked);
        QFile present(dir.filePath("present.txt"));
        QVERIFY(present.open(QIODevice::WriteOnly));
        present.close();
        FileBrowser browser;
        browser.setFileName(dir.filePath(name));
        QString question;
        // Sender and receiver live in the same thread, so the lambda runs directly during the emit
        // and sets yes before ValidateFileName reads it. question records which signal fired last.
        connect(&browser, &FileBrowser::CreateFolderQuery, this, [&](const QString&, bool& yes) {
            question = "folder";
            yes = answer;
        });
        connect(&browser, &FileBrowser::OverwriteQuery, this, [&](const QString&, bool& yes) {
            question = "overwrite";
            yes = answer;
        });
        connect(&browser, &FileBrowser::InvalidFileName, this, [&] { question = "invalid"; });
        QTEST(browser.ValidateFileName(), "valid");
        QCOMPARE(question, asked);
        // The answer decides whether the missing folder is made: "made" must exist afterwards and
        // "notmade" must not.
        if (asked == "folder") QCOMPARE(QFileInfo(dir.filePath(name)).dir().exists(), answer);
    }

    void browseTakesTheChosenName() {
        FileBrowser browser;
        browser.setFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        browser.setDialogTitle("Export File Name");
        browser.setFileName("/data/old.txt");
        QString seenFilter, seenInitial;
        // Replaces the file dialog. The lambda records the initial name and filter the browser
        // hands over and returns a fixed choice.
        browser.chooseFile = [&](QWidget*, const QString&, const QString& initial, const QString& filter) {
            seenInitial = initial;
            seenFilter = filter;
            return QStringLiteral("/data/new.txt");
        };
        QSignalSpy changed(&browser, &FileBrowser::FileNameChanged);
        browser.button()->click();
        // The chosen name is stored with the platform's native separators.
        QCOMPARE(browser.FileName(), QDir::toNativeSeparators("/data/new.txt"));
        QCOMPARE(seenInitial, QString("/data/old.txt"));
        QCOMPARE(seenFilter, QString("Text Files (*.txt);;All Files (*)"));
        // FileNameChanged fires exactly once for the new name.
        QCOMPARE(changed.count(), 1);
    }

    // Every language carries the same texts, translated.
    void textsInEveryLanguage() {
        // Text numbers are added to a language's base value to find that language's text.
        const TextTable& t = exportTexts();
        const QList<int> reference = t.numbers(LNG_ENGLISH);
        for (int language : {LNG_GERMAN, LNG_FRENCH, LNG_ITALIAN}) {
            // Each language must carry exactly the same set of text numbers as English.
            QCOMPARE(t.numbers(language), reference);
            int differing = 0;
            for (int n : reference) differing += *t.lookup(language + n) != *t.lookup(LNG_ENGLISH + n);
            // Counts the texts that differ from the English one. More than half must differ: with
            // 100 English texts, at least 51.
            QVERIFY2(differing > reference.size() / 2, qPrintable(QString::number(language)));
        }
        // The wizard's pages, buttons and messages.
        for (int n : {101, 161, 162, 171, 172, 202, 301, 302, 303, 304, 313, 314, 315, 323, 324,
                      325, 326, 327, 329, 330, 333, 334, 335, 336, 337, 338, 339, 343, 344, 345,
                      346, 347, 353, 357, 366, 367, 373, 374, 375, 376, 377, 378, 379, 421, 422})
            QVERIFY2(t.lookup(LNG_ENGLISH + n), qPrintable(QString::number(n)));
        // Every page from 1 to kPageCount needs an English title and description.
        for (int page = 1; page <= kPageCount; ++page) {
            QVERIFY(t.lookup(LNG_ENGLISH + WizardRules::titleText(page)));
            QVERIFY(t.lookup(LNG_ENGLISH + WizardRules::descriptionText(page)));
        }
    }
};

QTEST_MAIN(TestWizardRules)
#include "tst_wizardrules.moc"
