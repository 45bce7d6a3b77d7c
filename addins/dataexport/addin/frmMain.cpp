/*
 * Runs the export wizard window. It builds seven pages into the frame's page stack and moves
 * between them through showPage, which sets the buttons and header from WizardRules and then calls
 * enterPage. enterPage saves the choices of the page being left into the settings and prepares the
 * page being entered. Entering the export page runs the export synchronously through ExportRun,
 * whose callbacks drive the progress bar, and finishRun then picks the next page. Closing and
 * driver errors end in unload, which runs once and saves the settings. During a run, closing is
 * refused and a driver error stops the source and defers the unload.
 */
#include "frmMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CDriver.h"
#include "ExportAnimation.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "FileBrowser.h"
#include "LibraryLanguage.h"
#include "LocalizeForm.h"
#include "MessagePresenter.h"
#include "StoppableExportSource.h"
#include "WizardRules.h"

namespace LumoraDataExport {

namespace {

// An explanation under an option, indented to the option's text.
QLabel* explanation(const char* number, QWidget* parent) {
    // The text is set before the constructor's LocalizeForm call, which runs after the whole
    // window is built.
    QLabel* label = new QLabel(QString::fromLatin1(number), parent);
    label->setWordWrap(true);
    label->setContentsMargins(24, 0, 0, 6);
    return label;
}

}  // namespace

frmMain::frmMain(const WizardEnvironment& environment, QWidget* parent)
    : WizardFrame(environment.presenter, parent),
      mEnvironment(environment),
      mConfig(environment.controlHeld, environment.libraryFolder, environment.documentsFolder),
      mLanguage(LibraryLanguage::current()) {
    setObjectName(QStringLiteral("frmMain"));
    buildWindow();
    // Loading the window: settings first, then the captions in the add-in's language.
    const bool loaded = mConfig.Load();
    setWindowTitle(QStringLiteral("[101]"));
    LocalizeForm(this, exportTexts(), mLanguage, QString::fromLatin1(kAddInCaptionKinds));
    ctlFileBrowser->setButtonCaption(FStr(exportTexts(), mLanguage, 338));
    // Runs after LocalizeForm because it copies localized captions, such as lblFileName's and
    // lblTitle's text, into accessible names.
    setAccessibleNames();
    // Every 3000 ms the timeout redraws the newest estimate held in mRemaining; the timer is only
    // started once an export reports its first estimate.
    tmrTimeRemaining.setInterval(3000);
    tmrTimeRemaining.stop();
    connect(&tmrTimeRemaining, &QTimer::timeout, this, [this] { showRemaining(mRemaining); });
    // Reported last, so the message appears in the add-in's language.
    if (!loaded) reportUnreadableSettings(exportTexts(), mLanguage);
}

frmMain::~frmMain() = default;

void frmMain::buildWindow() {
    buildFrame(
        QStringLiteral(":/art/ADDIN_EXPORT.png"),
        [this] {
            // The order must match WizardPage, because setButtonsAndHeader shows stack index mPage
            // - 1; for example, PageFormat (2) is index 1.
            return QList<QWidget*>{buildWelcomePage(), buildFormatPage(), buildFilePage(), buildOptionsPage(),
                                   buildExportPage(),  buildResultPage(), buildErrorPage()};
        },
        QSize(560, 400));
}

QWidget* frmMain::buildFormatPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[323]", page));
    l->addSpacing(8);
    optFileFormatExcel = new QRadioButton(QStringLiteral("[324]"), page);
    optFileFormatExcel->setObjectName(QStringLiteral("optFileFormatExcel"));
    // Excel is the default only until enterPage for PageWelcome selects the format stored in the
    // settings.
    optFileFormatExcel->setChecked(true);
    l->addWidget(optFileFormatExcel);
    l->addWidget(explanation("[325]", page));
    optFileFormatText = new QRadioButton(QStringLiteral("[326]"), page);
    optFileFormatText->setObjectName(QStringLiteral("optFileFormatText"));
    l->addWidget(optFileFormatText);
    l->addWidget(explanation("[327]", page));
    l->addStretch(1);
    return page;
}

QWidget* frmMain::buildFilePage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    lblFileName = caption("[333]", page);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    l->addWidget(lblFileName);
    ctlFileBrowser = new FileBrowser(page);
    ctlFileBrowser->setObjectName(QStringLiteral("ctlFileBrowser"));
    // The buddy lets the label's mnemonic move focus to the browser's edit field.
    lblFileName->setBuddy(ctlFileBrowser->edit());
    l->addWidget(ctlFileBrowser);
    l->addSpacing(14);
    // chkGPS1 is passed as the PCX5 box and chkGPS as the comma-delimited box to
    // WizardRules::gpsFormat and gpsLabel.
    chkGPS1 = new QCheckBox(QStringLiteral("[329]"), page);
    chkGPS1->setObjectName(QStringLiteral("chkGPS1"));
    chkGPS = new QCheckBox(QStringLiteral("[330]"), page);
    chkGPS->setObjectName(QStringLiteral("chkGPS"));
    l->addWidget(chkGPS1);
    l->addWidget(chkGPS);
    lblGPSDescription = new QLabel(page);
    lblGPSDescription->setObjectName(QStringLiteral("lblGPSDescription"));
    lblGPSDescription->setWordWrap(true);
    lblGPSDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblGPSDescription->setContentsMargins(24, 4, 0, 0);
    l->addWidget(lblGPSDescription);
    l->addStretch(1);

    // Name edits and clicks on both GPS boxes all lead to fileNameChanged, which refreshes the
    // forward button and the GPS label.
    connect(ctlFileBrowser, &FileBrowser::FileNameChanged, this, &frmMain::fileNameChanged);
    connect(chkGPS1, &QCheckBox::clicked, this, &frmMain::gpsBoxClicked);
    connect(chkGPS, &QCheckBox::clicked, this, &frmMain::gpsBoxClicked);
    connect(ctlFileBrowser, &FileBrowser::CreateFolderQuery, this,
            [this](const QString& folder, bool& create) {
                Message m;
                m.number = 337;
                m.text = FStr(exportTexts(), mLanguage, 337, folder);
                m.title = FStr(exportTexts(), mLanguage, 336);
                m.icon = MessageIcon::Information;
                m.buttons = MessageButtons::YesNo;
                create = presenter().show(m) == MessageAnswer::Yes;
            });
    // overwrite is true only for Ok; any other answer leaves it false.
    connect(ctlFileBrowser, &FileBrowser::OverwriteQuery, this, [this](const QString& file, bool& overwrite) {
        Message m;
        m.number = 335;
        m.text = FStr(exportTexts(), mLanguage, 335, file);
        m.title = FStr(exportTexts(), mLanguage, 334);
        m.icon = MessageIcon::Warning;
        m.buttons = MessageButtons::OkCancel;
        overwrite = presenter().show(m) == MessageAnswer::Ok;
    });
    // One warning serves both an invalid name and an invalid path, and focus returns to the
    // browser so the name can be corrected.
    auto invalid = [this] {
        Message m;
        m.number = 422;
        m.text = FStr(exportTexts(), mLanguage, 422);
        m.title = FStr(exportTexts(), mLanguage, 421);
        m.icon = MessageIcon::Warning;
        presenter().show(m);
        ctlFileBrowser->setFocus();
    };
    connect(ctlFileBrowser, &FileBrowser::InvalidFileName, this, invalid);
    connect(ctlFileBrowser, &FileBrowser::InvalidPath, this, invalid);
    connect(ctlFileBrowser, &FileBrowser::Error, this,
            [this](const QString&, int number, const QString& description) {
                Message m;
                m.number = 371;
                m.text = description;
                // The message text is the browser's own description, so the error number goes into
                // the title after text 371.
                m.title = FStr(exportTexts(), mLanguage, 371) + QLatin1Char(' ') + QString::number(number);
                m.icon = MessageIcon::Critical;
                presenter().show(m);
            });
    keepEnterInField(ctlFileBrowser, PageResult);
    ctlFileBrowser->useChooser(mEnvironment.chooseFile);
    return page;
}

QWidget* frmMain::buildOptionsPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    QLabel* clearQuestion = caption("[343]", page);
    l->addWidget(clearQuestion);
    optClearDBYes = new QRadioButton(QStringLiteral("[344]"), page);
    optClearDBYes->setObjectName(QStringLiteral("optClearDBYes"));
    optClearDBNo = new QRadioButton(QStringLiteral("[345]"), page);
    optClearDBNo->setObjectName(QStringLiteral("optClearDBNo"));
    auto* clearRow = new QHBoxLayout;
    clearRow->setContentsMargins(24, 0, 0, 0);
    clearRow->addWidget(optClearDBYes);
    clearRow->addSpacing(24);
    clearRow->addWidget(optClearDBNo);
    clearRow->addStretch(1);
    l->addLayout(clearRow);
    // All four radio buttons here have the page as parent, so without the two groups Qt's
    // auto-exclusivity would make them one set, and choosing Fahrenheit would clear the
    // clear-database answer.
    auto* clearGroup = new QButtonGroup(page);
    clearGroup->addButton(optClearDBYes);
    clearGroup->addButton(optClearDBNo);
    clearQuestion->setBuddy(optClearDBYes);
    l->addSpacing(14);

    QLabel* unitQuestion = caption("[347]", page);
    l->addWidget(unitQuestion);
    optCelsius = new QRadioButton(QStringLiteral("[348]"), page);
    optCelsius->setObjectName(QStringLiteral("optCelsius"));
    optFahrenheit = new QRadioButton(QStringLiteral("[349]"), page);
    optFahrenheit->setObjectName(QStringLiteral("optFahrenheit"));
    auto* unitRow = new QHBoxLayout;
    unitRow->setContentsMargins(24, 0, 0, 0);
    unitRow->addWidget(optCelsius);
    unitRow->addSpacing(24);
    unitRow->addWidget(optFahrenheit);
    unitRow->addStretch(1);
    l->addLayout(unitRow);
    auto* unitGroup = new QButtonGroup(page);
    unitGroup->addButton(optCelsius);
    unitGroup->addButton(optFahrenheit);
    unitQuestion->setBuddy(optCelsius);
    l->addStretch(1);
    l->addWidget(caption("[346]", page));

    // Each handler acts only on the button turning on and ignores its partner's off toggle, so the
    // flag follows whichever button is checked.
    connect(optCelsius, &QRadioButton::toggled, this, [this](bool on) {
        if (on) mCelsius = true;
    });
    connect(optFahrenheit, &QRadioButton::toggled, this, [this](bool on) {
        if (on) mCelsius = false;
    });
    connect(optClearDBYes, &QRadioButton::toggled, this, [this](bool on) {
        if (on) mClearDatabase = true;
    });
    connect(optClearDBNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on) mClearDatabase = false;
    });
    return page;
}

QWidget* frmMain::buildExportPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[353]", page));
    l->addSpacing(8);
    aniExport = new ExportAnimation(page);
    aniExport->setObjectName(QStringLiteral("aniExport"));
    l->addWidget(aniExport);
    l->addSpacing(8);
    pbrExport = new QProgressBar(page);
    pbrExport->setObjectName(QStringLiteral("pbrExport"));
    // The bar shows no text; lblRecordData carries the counts.
    pbrExport->setTextVisible(false);
    pbrExport->setValue(0);
    l->addWidget(pbrExport);
    auto* status = new QHBoxLayout;
    lblRecordData = new QLabel(page);
    lblRecordData->setObjectName(QStringLiteral("lblRecordData"));
    lblRemainingTimeData = new QLabel(page);
    lblRemainingTimeData->setObjectName(QStringLiteral("lblRemainingTimeData"));
    lblRemainingTimeData->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both status labels get equal stretch: the record counts on the left, the remaining time
    // right-aligned.
    status->addWidget(lblRecordData, 1);
    status->addWidget(lblRemainingTimeData, 1);
    l->addLayout(status);
    l->addStretch(1);
    return page;
}

QWidget* frmMain::buildResultPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    lblResult = new QLabel(page);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    l->addWidget(lblResult);
    l->addSpacing(14);
    chkOpenFile = new QCheckBox(QStringLiteral("[366]"), page);
    chkOpenFile->setObjectName(QStringLiteral("chkOpenFile"));
    // Checked here, but enterPage for PageResult replaces this with the stored setting, and unload
    // saves it back.
    chkOpenFile->setChecked(true);
    l->addWidget(chkOpenFile);
    l->addStretch(1);
    return page;
}

QWidget* frmMain::buildErrorPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[373]", page));
    l->addSpacing(8);
    l->addWidget(caption("[374]", page));
    for (const char* point : {"[375]", "[376]", "[377]", "[378]"}) {
        QLabel* label = caption(point, page);
        label->setContentsMargins(12, 0, 0, 0);
        l->addWidget(label);
    }
    l->addSpacing(8);
    l->addWidget(caption("[379]", page));
    l->addStretch(1);
    return page;
}

void frmMain::setAccessibleNames() {
    // Screen readers name the controls that carry no text of their own after their captions.
    ctlFileBrowser->edit()->setAccessibleName(FStr(exportTexts(), mLanguage, 331));
    ctlFileBrowser->edit()->setAccessibleDescription(withoutMnemonic(lblFileName->text()));
    ctlFileBrowser->setAccessibleName(FStr(exportTexts(), mLanguage, 331));
    const QString running = FStr(exportTexts(), mLanguage, 353);
    aniExport->setAccessibleName(running);
    pbrExport->setAccessibleName(running);
    lblRecordData->setAccessibleName(FStr(exportTexts(), mLanguage, 351));
    lblRemainingTimeData->setAccessibleName(FStr(exportTexts(), mLanguage, 351));
    lblGPSDescription->setAccessibleName(FStr(exportTexts(), mLanguage, 331));
    lblResult->setAccessibleName(FStr(exportTexts(), mLanguage, 361));
    // lblTitle changes with every page, and setButtonsAndHeader also names each page after it.
    lblTitle->setAccessibleName(lblTitle->text());
}

void frmMain::ShowDialog(CDriver* objDriver) {
    mclsDriver = objDriver;
    // A null driver is accepted; runExport then reports a communication failure without exporting.
    if (mclsDriver) connect(mclsDriver, &CDriver::Error, this, &frmMain::driverError);
    // The welcome page is always entered first, even when step 1 is skipped, because its enterPage
    // loads the stored format, skip choice and file name into the controls.
    mPage = PageWelcome;
    setButtonsAndHeader();
    enterPage();
    // Pending events are handled first; if one of them unloaded the window, it is neither advanced
    // nor shown.
    QCoreApplication::processEvents();
    // When step 1 is skipped, this goes straight to PageFormat, whose enterPage also stores the
    // skip choice.
    if (mConfig.SkipStep1() && !mUnloaded) cmdForward_Click();
    if (mUnloaded) return;
    exec();
}

void frmMain::cmdBack_Click() {
    // There is no page 0, so Back on PageWelcome does nothing.
    if (mPage > 1) showPage(mPage - 1);
}

void frmMain::cmdForward_Click() {
    // kPageCount (7) is PageError, the last page.
    if (mPage >= kPageCount) return;
    // Leaving the file page needs a name that ValidateFileName accepts; otherwise the page stays.
    if (mPage == PageFile && !ctlFileBrowser->ValidateFileName()) return;
    // Going from PageOptions to PageExport runs the whole export inside this call, through
    // enterPage.
    showPage(mPage + 1);
}

void frmMain::showPage(int page) {
    // Buttons and header are set before enterPage, so enterPage can override them, as the file
    // page does with the forward button.
    mPage = page;
    setButtonsAndHeader();
    enterPage();
}

void frmMain::setButtonsAndHeader() {
    // For PageFile (3) this gives stack index 2, title text 3*10+301 = 331 and description text
    // 332.
    tabPages->setCurrentIndex(mPage - 1);
    const ButtonStates s = WizardRules::buttonsFor(mPage);
    cmdBack->setEnabled(s.backEnabled);
    cmdForward->setEnabled(s.forwardEnabled);
    cmdClose->setText(FStr(exportTexts(), mLanguage, s.closeText));
    cmdForward->setDefault(s.forwardDefault);
    // Exactly one of forward and close is the default button.
    cmdClose->setDefault(!s.forwardDefault);
    setHeader(FStr(exportTexts(), mLanguage, WizardRules::titleText(mPage)),
              FStr(exportTexts(), mLanguage, WizardRules::descriptionText(mPage)));
    // The page is named after the header just set, so screen readers can announce it.
    tabPages->currentWidget()->setAccessibleName(lblTitle->text());
    tabPages->currentWidget()->setAccessibleDescription(lblDescription->text());
}

void frmMain::enterPage() {
    const TextTable& t = exportTexts();
    switch (mPage) {
        // Entering PageWelcome loads the settings into the controls: format 1 means text, and any
        // other value means workbook.
        case PageWelcome:
            (mConfig.OutputFormat() == 1 ? optFileFormatText : optFileFormatExcel)->setChecked(true);
            chkSkip1->setChecked(mConfig.SkipStep1());
            ctlFileBrowser->setFileName(mConfig.OutputPath());
            break;
        // Entering PageFormat saves the welcome page's skip choice and keeps the current name as
        // the chooser's starting selection.
        case PageFormat:
            (optFileFormatText->isChecked() ? optFileFormatText : optFileFormatExcel)->setFocus();
            mConfig.setSkipStep1(chkSkip1->isChecked());
            ctlFileBrowser->setInitialSelection(ctlFileBrowser->FileName());
            break;
        case PageFile: {
            // Entering PageFile stores the format (1 text, 0 workbook) and switches the filter and
            // default extension: texts 193/194 for text, 191/192 for the workbook.
            const bool text = optFileFormatText->isChecked();
            mConfig.setOutputFormat(text ? 1 : 0);
            ctlFileBrowser->setFilter(FStr(t, mLanguage, text ? 193 : 191));
            ctlFileBrowser->setDefaultExtension(FStr(t, mLanguage, text ? 194 : 192));
            // The name gets the new default extension unless it already ends with it (letter case
            // counts); an empty name stays empty.
            ctlFileBrowser->setFileName(WizardRules::fileNameForFormat(ctlFileBrowser->FileName(),
                                                                       ctlFileBrowser->DefaultExtension()));
            // Forward starts disabled; fileNameChanged re-enables it when the name is not empty
            // and refreshes the GPS label.
            cmdForward->setEnabled(false);
            fileNameChanged();
            ctlFileBrowser->setFocus();
            cmdForward->setDefault(false);
            ctlFileBrowser->setButtonCaption(FStr(t, mLanguage, 338));
            ctlFileBrowser->setDialogTitle(FStr(t, mLanguage, 339));
            break;
        }
        case PageOptions:
            // Entering PageOptions saves the chosen file name to the settings.
            mConfig.setOutputPath(ctlFileBrowser->FileName());
            mClearDatabase = optClearDBYes->isChecked();
            // When neither answer is checked, as on the first visit, No is selected, so clearing
            // the instrument's records needs an explicit Yes.
            if (optClearDBYes->isChecked()) {
                optClearDBYes->setFocus();
            } else {
                optClearDBNo->setChecked(true);
                optClearDBNo->setFocus();
            }
            // The unit is reset to Celsius on each visit; it is not kept from an earlier visit or
            // from the settings.
            optCelsius->setChecked(true);
            mCelsius = true;
            break;
        case PageExport:
            // The export runs to its end here and finishRun enters the next page, so showPage for
            // the export page returns only after that.
            runExport();
            break;
        case PageResult: {
            // Built from mResult, which finishRun stores before showing this page.
            const ResultState s = WizardRules::resultState(mResult, mClearDatabase, mLanguage);
            lblResult->setText(s.text);
            chkOpenFile->setEnabled(s.openFileEnabled);
            // The stored preference applies even when the box is disabled; cmdClose_Click opens
            // the file only when the box is also enabled.
            chkOpenFile->setChecked(mConfig.OpenExportFile());
            cmdClose->setFocus();
            break;
        }
        // PageError, and any other number, leaves focus on the close button.
        default:
            cmdClose->setFocus();
            break;
    }
}

void frmMain::fileNameChanged() {
    // FileNameChanged also fires when enterPage sets the name on other pages, and those changes
    // must not touch the forward button.
    if (mPage != PageFile) return;
    cmdForward->setEnabled(WizardRules::forwardEnabledOnFilePage(ctlFileBrowser->FileName()));
    lblGPSDescription->setText(WizardRules::gpsLabel(ctlFileBrowser->FileName(), chkGPS1->isChecked(),
                                                     chkGPS->isChecked(), mLanguage));
}

void frmMain::gpsBoxClicked() {
    // At most one GPS file: a checked box locks the other.
    chkGPS->setEnabled(!chkGPS1->isChecked());
    chkGPS1->setEnabled(!chkGPS->isChecked());
    // The GPS label depends on which box is checked, so it is redrawn.
    fileNameChanged();
}

void frmMain::showRemaining(qint64 seconds) {
    lblRemainingTimeData->setText(ExportRun::remainingText(seconds, mLanguage));
}

void frmMain::runExport() {
    // The wait cursor and locked buttons last until the run returns, and both are undone before
    // finishRun shows any message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lockButtons();
    lblRecordData->clear();
    lblRemainingTimeData->clear();
    // A range of 0..1 at value 0 shows an empty bar until a callback supplies real counts.
    pbrExport->setRange(0, 1);
    pbrExport->setValue(0);
    aniExport->start();

    ExportOptions options;
    // Trimmed here and in cmdClose_Click, so the file that is opened is the one written.
    options.fileName = ctlFileBrowser->FileName().trimmed();
    options.format = optFileFormatText->isChecked() ? ExportFormat::Text : ExportFormat::Workbook;
    // With both boxes unchecked, no GPS file is written; clicking one box disables the other.
    options.waypoints = WizardRules::gpsFormat(chkGPS1->isChecked(), chkGPS->isChecked());
    options.celsius = mCelsius;
    options.clearAfterwards = mClearDatabase;
    options.language = mLanguage;

    ExportResult result;
    if (mclsDriver) {
        DriverExportSource driverSource(*mclsDriver);
        StoppableExportSource source(driverSource);
        // mRunSource and mRunning hold only within this block, and the rollbacks restore null and
        // false however the block is left; driverError reads both meanwhile.
        QScopedValueRollback<StoppableExportSource*> current(mRunSource, &source);
        QScopedValueRollback<bool> running(mRunning, true);
        ExportRun run(source, options);
        // Reset so that this run's first estimate is shown at once.
        mRemainingShown = false;
        // A newer instrument first sends its whole database; its progress shows until records are counted.
        run.onDownload = [&](qint64 received, qint64 announced) {
            if (announced <= 0) return;
            // A bar counts in int, so above 1,000,000 bytes it counts KiB: an announced 5,000,000
            // gives a range of 0..4882.
            const int scale = announced > 1000000 ? 1024 : 1;
            pbrExport->setRange(0, int(announced / scale));
            // received is capped at announced, so the bar never passes its maximum.
            pbrExport->setValue(int(qMin(received, announced) / scale));
            lblRecordData->setText(FStr(exportTexts(), mLanguage, 357, received, announced));
        };
        run.onProgress = [&](int done, int count) {
            pbrExport->setRange(0, count);
            pbrExport->setValue(done);
            // qMax(done, 1) makes the first step read "1 of count" rather than "0 of count".
            lblRecordData->setText(FStr(exportTexts(), mLanguage, 354, qMax(done, 1), count));
        };
        run.onDeletion = [&](int done, int count) {
            pbrExport->setRange(0, count);
            pbrExport->setValue(done);
            lblRecordData->setText(FStr(exportTexts(), mLanguage, 358, done, count));
        };
        // Every estimate is stored but only the first is drawn directly; after that the timer
        // shows the newest one every 3 s.
        run.onRemaining = [&](qint64 seconds) {
            mRemaining = seconds;
            if (mRemainingShown) return;
            mRemainingShown = true;
            showRemaining(seconds);
            tmrTimeRemaining.start();
        };
        result = run.run();
    } else {
        result.failure = ExportFailure::Communication;
    }
    // Stopped before finishRun, so no estimate is drawn over the next page.
    tmrTimeRemaining.stop();
    aniExport->stop();
    unlockButtons();
    QApplication::restoreOverrideCursor();
    finishRun(result);
}

void frmMain::finishRun(const ExportResult& result) {
    // Stored first, because lastResult and the result page read it.
    mResult = result;
    // Set by a driver error during the run: the window closes as rejected, with no message and no
    // page change.
    if (mUnloadAfterRun) {
        unload();
        done(QDialog::Rejected);
        return;
    }
    const RunOutcome outcome = WizardRules::afterRun(result);
    if (outcome.message) {
        Message m;
        m.number = outcome.message;
        // Only message 408 takes the run's error number and description as arguments.
        m.text = outcome.message == 408
                     ? FStr(exportTexts(), mLanguage, 408, result.errorNumber, result.errorDescription)
                     : FStr(exportTexts(), mLanguage, outcome.message);
        m.title = FStr(exportTexts(), mLanguage, 371);
        m.icon = outcome.icon;
        presenter().show(m);
    }
    // Switches to the text format and clears the name, so the file page must be given a new one.
    if (outcome.toTextFormat) {
        optFileFormatText->setChecked(true);
        ctlFileBrowser->setFileName({});
    }
    showPage(outcome.page);
}

void frmMain::cmdClose_Click() {
    // Ignored while an export runs and after unload.
    if (mRunning || mUnloaded) return;
    hide();
    // The file opens only from the result page, only when the box is both checked and enabled, and
    // only when the environment supplies an opener.
    if (mPage == PageResult && chkOpenFile->isChecked() && chkOpenFile->isEnabled() && mEnvironment.openUrl) {
        // The system's program for the file; when there is none, the wizard just closes.
        mEnvironment.openUrl(
            QUrl::fromLocalFile(QFileInfo(ctlFileBrowser->FileName().trimmed()).absoluteFilePath()));
    }
    // unload saves the open-file choice and the settings before the dialog ends as accepted.
    unload();
    done(QDialog::Accepted);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The window cannot be closed while an export runs.
    if (mRunning) {
        event->ignore();
        return;
    }
    // Closing from the title bar also saves the settings through unload.
    unload();
    QDialog::closeEvent(event);
}

void frmMain::driverError(qint32 number, const QString& description, const QString& function) {
    Message m;
    m.number = 171;
    // Text 171 takes the driver's number, description and function name.
    m.text = FStr(exportTexts(), mLanguage, 171, number, description, function);
    m.title = FStr(exportTexts(), mLanguage, 172);
    m.icon = MessageIcon::Critical;
    presenter().show(m);
    if (mRunning) {
        // The run ends at its next exchange; the window goes once it has.
        if (mRunSource) mRunSource->stop();
        // finishRun checks this flag when the run returns.
        mUnloadAfterRun = true;
        return;
    }
    // Outside a run the window closes at once as rejected; if this happens before exec in
    // ShowDialog, mUnloaded keeps the dialog from being shown.
    unload();
    done(QDialog::Rejected);
}

void frmMain::unload() {
    // Runs once, although cmdClose_Click, closeEvent, driverError and finishRun can all reach it.
    if (mUnloaded) return;
    mUnloaded = true;
    hide();
    // Drops every connection from the driver to this window, so no further driver error arrives
    // after unloading.
    if (mclsDriver) disconnect(mclsDriver, nullptr, this, nullptr);
    mclsDriver = nullptr;
    // The open-file choice is saved even if the result page was never reached.
    mConfig.setOpenExportFile(chkOpenFile->isChecked());
    mConfig.Save();
}

}  // namespace LumoraDataExport
