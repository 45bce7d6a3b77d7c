/*
 * Runs the firmware update wizard: eleven pages built once into a stack, whose order follows the
 * Page numbers. Each move goes through showPage, which sets the buttons from WizardRules and then
 * does that page's work in enterPage. Driver and loader signals report errors and download
 * progress, and many of them arrive while a blocking call runs with events. Such an error may
 * unload the window, so each step after a call checks mUnloaded and whether the page changed.
 * unload drops every signal connection, releases the loader and update client, and saves the
 * settings, and it runs once only.
 */
#include "frmMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "FStr.h"
#include "Firmware.h"
#include "FirmwareFileChooser.h"
#include "FirmwareSearch.h"
#include "FlashTexts.h"
#include "LibraryLanguage.h"
#include "LocalizeForm.h"
#include "MessagePresenter.h"
#include "StepList.h"

namespace LumoraFirmwareUpdate {

namespace {

// A read-out the operator can select and copy, by mouse or keyboard.
QLabel* value(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// A caption and its value side by side: the caption names the value for a screen reader.
void addRow(QFormLayout* form, const char* number, QLabel* valueLabel) {
    // The caption is created with the parent of the value label, so both live on the same page.
    auto* name = new QLabel(QString::fromLatin1(number), valueLabel->parentWidget());
    form->addRow(name, valueLabel);
}

}  // namespace

// The pages are built before LocalizeForm runs, so the bracketed text numbers they are created
// with are all present when the form is translated. The settings are loaded last; when they cannot
// be read the operator is told, and the wizard goes on with what was read and the defaults.
frmMain::frmMain(const WizardEnvironment& environment, QWidget* parent)
    : WizardFrame(environment.presenter, parent),
      mEnvironment(environment),
      mConfig(environment.controlHeld, environment.libraryFolder, environment.documentsFolder),
      mLanguage(LibraryLanguage::current()) {
    setObjectName(QStringLiteral("frmMain"));
    buildWindow();
    setWindowTitle(QStringLiteral("[101]"));
    LocalizeForm(this, flashTexts(), mLanguage, QString::fromLatin1(kAddInCaptionKinds));
    ctlFileChooser->setButtonCaption(text(183));
    // The same three state words serve both step lists.
    lstDownloadSteps->setStateWords(text(469), text(470), text(471));
    lstInternetSteps->setStateWords(text(469), text(470), text(471));
    setAccessibleNames();
    if (!mConfig.Load()) reportUnreadableSettings(flashTexts(), mLanguage);
}

frmMain::~frmMain() {
    // A window destroyed without Close still disconnects and saves its settings.
    if (!mUnloaded) unload();
}

// Texts in the language taken when the window was created.
QString frmMain::text(int number) const { return FStr(flashTexts(), mLanguage, number); }

// ---- the window ------------------------------------------------------------------------------

void frmMain::buildWindow() {
    // The list's order is the page order: showPage selects the widget at page - 1.
    buildFrame(
        QStringLiteral(":/art/ADDIN_FLASH.png"),
        [this] {
            return QList<QWidget*>{buildWelcomePage(),   buildFirmwarePage(),  buildSearchPage(),
                                   buildSelectionPage(), buildFilePage(),      buildFileInfoPage(),
                                   buildInternetPage(),  buildCheckbackPage(), buildDownloadPage(),
                                   buildFinishedPage(),  buildErrorPage()};
        },
        QSize(580, 440));
}

QWidget* frmMain::buildFirmwarePage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[328]", page));
    l->addSpacing(8);
    auto* form = new QFormLayout;
    form->setContentsMargins(24, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignLeft);
    // The read-outs start with the placeholder text that the welcome page puts in.
    lblLongVersion = value("lblLongVersion", page);
    lblShortVersion = value("lblShortVersion", page);
    lblSerialNumber = value("lblSerialNumber", page);
    lblBootLoader = value("lblBootLoader", page);
    addRow(form, "[323]", lblLongVersion);
    addRow(form, "[324]", lblShortVersion);
    addRow(form, "[325]", lblSerialNumber);
    addRow(form, "[326]", lblBootLoader);
    l->addLayout(form);
    l->addStretch(1);
    return page;
}

QWidget* frmMain::buildSearchPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addStretch(1);
    // The search is quick and has no measure: a running bar stands for the animation.
    aniSearch = new QProgressBar(page);
    aniSearch->setObjectName(QStringLiteral("aniSearch"));
    // A fixed range here shows no movement; showPage sets 0 to 0 on the search page to start the
    // busy display, and the selection page stops it again.
    aniSearch->setRange(0, 1);
    aniSearch->setTextVisible(false);
    l->addWidget(aniSearch);
    l->addStretch(2);
    return page;
}

QWidget* frmMain::buildSelectionPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    lblSearchResult = new QLabel(page);
    lblSearchResult->setObjectName(QStringLiteral("lblSearchResult"));
    lblSearchResult->setWordWrap(true);
    l->addWidget(lblSearchResult);
    lblFoundFile = value("lblFoundFile", page);
    QFont bold = lblFoundFile->font();
    bold.setBold(true);
    lblFoundFile->setFont(bold);
    lblFoundFile->setContentsMargins(24, 4, 0, 4);
    l->addWidget(lblFoundFile);
    l->addSpacing(8);
    lblQuestion = new QLabel(page);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    l->addWidget(lblQuestion);
    l->addSpacing(4);
    optExisting = new QRadioButton(QStringLiteral("[408]"), page);
    optExisting->setObjectName(QStringLiteral("optExisting"));
    optOtherFile = new QRadioButton(QStringLiteral("[409]"), page);
    optOtherFile->setObjectName(QStringLiteral("optOtherFile"));
    optInternet = new QRadioButton(QStringLiteral("[410]"), page);
    optInternet->setObjectName(QStringLiteral("optInternet"));
    // The group makes the three options exclusive of each other.
    auto* group = new QButtonGroup(page);
    for (QRadioButton* o : {optExisting, optOtherFile, optInternet}) {
        o->setContentsMargins(24, 0, 0, 0);
        group->addButton(o);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(24, 0, 0, 0);
        row->addWidget(o);
        l->addLayout(row);
    }
    // Other file is the default until a search finds a file.
    optOtherFile->setChecked(true);
    l->addStretch(1);
    return page;
}

QWidget* frmMain::buildFilePage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    lblChooseFile = caption("[333]", page);
    lblChooseFile->setObjectName(QStringLiteral("lblChooseFile"));
    l->addWidget(lblChooseFile);
    ctlFileChooser = new FirmwareFileChooser(page);
    ctlFileChooser->setObjectName(QStringLiteral("ctlFileChooser"));
    lblChooseFile->setBuddy(ctlFileChooser->edit());
    l->addWidget(ctlFileChooser);
    l->addStretch(1);
    // Each change of the name re-checks whether Next may be used.
    connect(ctlFileChooser, &FirmwareFileChooser::FileNameChanged, this, &frmMain::fileNameChanged);
    keepEnterInField(ctlFileChooser, PageFinished);
    ctlFileChooser->useChooser(mEnvironment.chooseFile);
    return page;
}

QWidget* frmMain::buildFileInfoPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    lblFileInfoHeading = new QLabel(page);
    lblFileInfoHeading->setObjectName(QStringLiteral("lblFileInfoHeading"));
    lblFileInfoHeading->setWordWrap(true);
    l->addWidget(lblFileInfoHeading);
    l->addSpacing(8);
    fraFileInfo = new QWidget(page);
    fraFileInfo->setObjectName(QStringLiteral("fraFileInfo"));
    auto* form = new QFormLayout(fraFileInfo);
    form->setContentsMargins(24, 0, 0, 0);
    lblFile = value("lblFile", fraFileInfo);
    lblFile->setWordWrap(true);
    lblSize = value("lblSize", fraFileInfo);
    lblDate = value("lblDate", fraFileInfo);
    lblTime = value("lblTime", fraFileInfo);
    lblVersion = value("lblVersion", fraFileInfo);
    addRow(form, "[344]", lblFile);
    addRow(form, "[345]", lblSize);
    addRow(form, "[346]", lblDate);
    addRow(form, "[347]", lblTime);
    addRow(form, "[324]", lblVersion);
    l->addWidget(fraFileInfo);
    l->addStretch(1);
    // The version of the firmware to be written, kept between pages; never shown on its own.
    lblFileVersion = new QLabel(page);
    lblFileVersion->setObjectName(QStringLiteral("lblFileVersion"));
    lblFileVersion->hide();
    return page;
}

QWidget* frmMain::buildInternetPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    QLabel* intro = caption("[443]", page);
    l->addWidget(intro);
    l->addSpacing(6);
    cmdSearchUpdate = new QPushButton(QStringLiteral("[444]"), page);
    cmdSearchUpdate->setObjectName(QStringLiteral("cmdSearchUpdate"));
    // Not an auto-default button, so Enter on this page does not start a search.
    cmdSearchUpdate->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(cmdSearchUpdate);
    row->addStretch(1);
    l->addLayout(row);
    l->addSpacing(10);
    // Three steps of the internet search: the instrument's data, the server's answer and the
    // fetched file.
    lstInternetSteps = new StepList(3, page);
    lstInternetSteps->setObjectName(QStringLiteral("lstInternetSteps"));
    lstInternetSteps->setText(0, QStringLiteral("[445]"));
    lstInternetSteps->setText(1, QStringLiteral("[446]"));
    lstInternetSteps->setText(2, QStringLiteral("[447]"));
    lstInternetSteps->setContentsMargins(24, 0, 0, 0);
    l->addWidget(lstInternetSteps);
    pbrInternet = new QProgressBar(page);
    pbrInternet->setObjectName(QStringLiteral("pbrInternet"));
    pbrInternet->setRange(0, 100);
    pbrInternet->setValue(0);
    l->addWidget(pbrInternet);
    lblInternetResult = new QLabel(page);
    lblInternetResult->setObjectName(QStringLiteral("lblInternetResult"));
    lblInternetResult->setWordWrap(true);
    lblInternetResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblInternetResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->addWidget(lblInternetResult, 1);
    lblInternetResult->hide();
    l->addStretch(1);
    connect(cmdSearchUpdate, &QPushButton::clicked, this, &frmMain::cmdSearchUpdate_Click);
    return page;
}

QWidget* frmMain::buildCheckbackPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[353]", page));
    lblReplaceLong = value("lblReplaceLong", page);
    lblReplaceShort = value("lblReplaceShort", page);
    lblNewVersion = value("lblNewVersion", page);
    QFont bold = lblReplaceLong->font();
    bold.setBold(true);
    for (QLabel* v : {lblReplaceLong, lblReplaceShort, lblNewVersion}) {
        v->setFont(bold);
        v->setContentsMargins(24, 0, 0, 0);
    }
    l->addWidget(lblReplaceLong);
    l->addWidget(lblReplaceShort);
    l->addWidget(caption("[354]", page));
    l->addWidget(lblNewVersion);
    l->addSpacing(6);
    l->addWidget(caption("[355]", page));
    l->addSpacing(10);
    auto* warning = new QHBoxLayout;
    imgDowngrade = new QLabel(page);
    imgDowngrade->setObjectName(QStringLiteral("imgDowngrade"));
    // The warning icon comes from the current style and is shown only with a downgrade.
    imgDowngrade->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    lblDowngrade = caption("[356]", page);
    lblDowngrade->setObjectName(QStringLiteral("lblDowngrade"));
    warning->addWidget(imgDowngrade, 0, Qt::AlignTop);
    warning->addWidget(lblDowngrade, 1);
    l->addLayout(warning);
    l->addStretch(1);
    l->addWidget(caption("[357]", page));
    l->addWidget(caption("[358]", page));
    return page;
}

QWidget* frmMain::buildDownloadPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[363]", page));
    l->addSpacing(8);
    lstDownloadSteps = new StepList(7, page);
    lstDownloadSteps->setObjectName(QStringLiteral("lstDownloadSteps"));
    for (int i = 0; i < 7; ++i) lstDownloadSteps->setText(i, QStringLiteral("[%1]").arg(364 + i));
    lstDownloadSteps->setContentsMargins(24, 0, 0, 0);
    l->addWidget(lstDownloadSteps);
    l->addStretch(1);
    pbrDownload = new QProgressBar(page);
    pbrDownload->setObjectName(QStringLiteral("pbrDownload"));
    pbrDownload->setRange(0, 100);
    pbrDownload->setValue(0);
    l->addWidget(pbrDownload);
    return page;
}

QWidget* frmMain::buildFinishedPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->addWidget(caption("[373]", page));
    l->addSpacing(8);
    l->addWidget(caption("[374]", page));
    l->addStretch(1);
    return page;
}

QWidget* frmMain::buildErrorPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    lblErrorDescription = new QLabel(page);
    lblErrorDescription->setObjectName(QStringLiteral("lblErrorDescription"));
    lblErrorDescription->setWordWrap(true);
    lblErrorDescription->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont bold = lblErrorDescription->font();
    bold.setBold(true);
    lblErrorDescription->setFont(bold);
    l->addWidget(lblErrorDescription);
    l->addSpacing(8);
    l->addWidget(caption("[383]", page));
    l->addWidget(caption("[384]", page));
    for (const char* n : {"[385]", "[386]", "[387]", "[388]"}) {
        QLabel* item = caption(n, page);
        item->setContentsMargins(16, 0, 0, 0);
        l->addWidget(item);
    }
    l->addSpacing(6);
    l->addWidget(caption("[389]", page));
    l->addStretch(1);
    return page;
}

void frmMain::setAccessibleNames() {
    lblTitle->setAccessibleName(lblTitle->text());
    chkSkip1->setAccessibleName(withoutMnemonic(chkSkip1->text()));
    for (QRadioButton* o : {optExisting, optOtherFile, optInternet})
        o->setAccessibleName(withoutMnemonic(o->text()));
    // A button text such as "< Back" is spoken as "Back": the mnemonic, the angle brackets and the
    // blanks around them are removed.
    for (QPushButton* b : {cmdBack, cmdForward, cmdClose, cmdSearchUpdate})
        b->setAccessibleName(
            withoutMnemonic(b->text()).remove(QLatin1Char('<')).remove(QLatin1Char('>')).trimmed());
    ctlFileChooser->setAccessibleName(withoutMnemonic(lblChooseFile->text()));
    ctlFileChooser->edit()->setAccessibleName(withoutMnemonic(lblChooseFile->text()));
    ctlFileChooser->button()->setAccessibleName(withoutMnemonic(ctlFileChooser->button()->text()));
    lstDownloadSteps->setAccessibleName(text(461));
    pbrDownload->setAccessibleName(text(462));
    aniSearch->setAccessibleName(text(463));
    lblFoundFile->setAccessibleName(text(464));
    lstInternetSteps->setAccessibleName(text(465));
    pbrInternet->setAccessibleName(text(466));
    lblInternetResult->setAccessibleName(text(467));
    // The warning's name puts the word before its text, so a screen reader says what kind of
    // message it is.
    lblDowngrade->setAccessibleName(text(472) + QStringLiteral(": ") + text(356));
    imgDowngrade->setAccessibleName(text(472));
    // The tab order follows the reading order within each page, then the button row.
    setTabOrder(ctlFileChooser->edit(), ctlFileChooser->button());
    setTabOrder(cmdBack, cmdForward);
    setTabOrder(cmdForward, cmdClose);
}

// ---- opening and closing --------------------------------------------------------------------

void frmMain::prepare(CDriver* DriverObject) {
    // The driver is not owned here; unload only forgets it. Without a driver the wizard still
    // opens, with the firmware flag left as it was and no loader.
    mclsDriver = DriverObject;
    if (mclsDriver) {
        mFirmwareAvailable = mclsDriver->FirmwareAvailable();
        connect(mclsDriver, &CDriver::CommunicationError, this, &frmMain::showErrorPage);
        connect(mclsDriver, &CDriver::Error, this, &frmMain::componentError);
        mclsFBL = mclsDriver->GetFlashBootLoaderObject();
    }
    if (mclsFBL) {
        // The loader's lines reach the trace file through the driver, which writes what it is handed: the
        // loader writing the same file as well would put every line of the dialogue in twice.
        mclsFBL->setTrace(mclsDriver->Trace());
        connect(mclsFBL.get(), &CFlashBootLoader::DownloadStatus, this, &frmMain::downloadStatus);
        connect(mclsFBL.get(), &CFlashBootLoader::Error, this, &frmMain::componentError);
        // The boot-loader dialogue reaches the shell's monitor through the driver's trace.
        const QPointer<CDriver> driver = mclsDriver;
        connect(mclsFBL.get(), &CFlashBootLoader::TraceSend, this, [driver](const QString& data) {
            if (driver) driver->RaiseTraceSend(data);
        });
        connect(mclsFBL.get(), &CFlashBootLoader::TraceReceive, this, [driver](const QString& data) {
            if (driver) driver->RaiseTraceReceive(data);
        });
    }
    showPage(PageWelcome);
    // With skipping set, the wizard goes straight to the next page; that page's work runs before
    // the window is shown, and an error there may unload it.
    if (mConfig.SkipStep1() && !mUnloaded) cmdForward_Click();
}

void frmMain::ShowDialog(CDriver* DriverObject) {
    prepare(DriverObject);
    // A window unloaded during prepare is never shown.
    if (!mUnloaded) exec();
}

void frmMain::ShowNonModal(CDriver* DriverObject) {
    prepare(DriverObject);
    if (!mUnloaded) show();
}

void frmMain::unload() {
    // Runs once only: the destructor, Close and error handlers may all reach it.
    if (mUnloaded) return;
    mUnloaded = true;
    // The connections are dropped before the objects are released, so no late signal reaches a
    // half-unloaded window.
    if (mclsFBL) mclsFBL->disconnect(this);
    if (mclsDriver) mclsDriver->disconnect(this);
    mclsFirmwareUpdate.reset();
    mclsFBL.reset();
    mclsDriver = nullptr;
    mConfig.Save();
}

void frmMain::cmdClose_Click() {
    // Leaving the download in the middle would leave the instrument without firmware.
    if (mDownloading) return;
    unload();
    hide();
    done(QDialog::Rejected);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The window's close box follows the Close button: while the buttons are locked, the close is
    // refused.
    if (mUnloaded || cmdClose->isEnabled()) {
        if (!mUnloaded) cmdClose_Click();
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- navigation -----------------------------------------------------------------------------

FirmwareSource frmMain::source() const {
    if (optExisting->isChecked()) return FirmwareSource::Existing;
    if (optInternet->isChecked()) return FirmwareSource::Internet;
    // With neither of the other two options checked, Other file is taken.
    return FirmwareSource::OtherFile;
}

void frmMain::cmdForward_Click() {
    if (!cmdForward->isEnabled() || mUnloaded) return;
    // The check box is read before leaving the welcome page, so the choice is saved even when the
    // firmware page is skipped.
    if (mPage == PageWelcome) mConfig.setSkipStep1(chkSkip1->isChecked());
    const NextStep step = WizardRules::next(mPage, mFirmwareAvailable, source());
    if (step.pointChooserAtOutputPath) ctlFileChooser->setFolder(mConfig.OutputPath());
    if (step.resetDownloadLine)
        lstDownloadSteps->setText(4, text(368).replace(QStringLiteral("[1]"), QStringLiteral("0")));
    showPage(step.page);
}

void frmMain::cmdBack_Click() {
    if (!cmdBack->isEnabled() || mUnloaded) return;
    showPage(WizardRules::back(mPage, mFirmwareAvailable));
}

void frmMain::showPage(int page) {
    // Once unloaded, nothing is shown again; this also ends any jump that errors started
    // meanwhile.
    if (mUnloaded) return;
    mPage = page;
    tabPages->setCurrentIndex(page - 1);
    updateNavigation();
    // A working page shows itself busy before it starts.
    if (WizardRules::locksButtons(page)) lockButtons();
    if (page == PageSearch) aniSearch->setRange(0, 0);
    emit PageChanged(page);
    // The wait cursor is stacked: a page that moves on by itself sets and restores its own, and
    // each call restores its own.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    enterPage();
    QApplication::restoreOverrideCursor();
}

void frmMain::updateNavigation() {
    // The lock is dropped first, so the buttons take the states the rules give.
    dropButtonLock();
    const PageButtons b = WizardRules::buttons(mPage, mFirmwareAvailable);
    cmdBack->setEnabled(b.back);
    cmdForward->setEnabled(b.next);
    cmdClose->setEnabled(b.close);
    cmdClose->setText(text(b.closeCaption));
    cmdClose->setAccessibleName(text(b.closeCaption));
    cmdClose->setDefault(b.closeIsDefault);
    // Exactly one of Next and Close is the default button.
    cmdForward->setDefault(!b.closeIsDefault);
    setHeader(text(WizardRules::titleText(mPage)), text(WizardRules::descriptionText(mPage)));
    lblDescription->setAccessibleName(lblDescription->text());
    tabPages->setAccessibleName(lblTitle->text());
    tabPages->setAccessibleDescription(lblDescription->text());
}

// True only while a driver exists, its last call succeeded, and the window is still loaded.
bool frmMain::driverOk() const { return mclsDriver && mclsDriver->Success() && !mUnloaded; }

void frmMain::enterPage() {
    switch (mPage) {
        case PageWelcome:
            chkSkip1->setChecked(mConfig.SkipStep1());
            // The firmware read-outs go back to the placeholder text until the firmware page reads
            // them again.
            for (QLabel* l : {lblLongVersion, lblShortVersion, lblSerialNumber, lblBootLoader})
                l->setText(text(327));
            break;
        case PageFirmware: {
            // Each driver call may run events, and a communication error may show the error page
            // meanwhile; each later read checks that the page is still this one.
            const int page = mPage;
            mConfig.setSkipStep1(chkSkip1->isChecked());
            ctlFileChooser->setFolder(mConfig.OutputPath());
            if (driverOk()) lblLongVersion->setText(mclsDriver->GetLongVersion());
            if (driverOk() && mPage == page) lblShortVersion->setText(mclsDriver->GetShortVersion());
            if (driverOk() && mPage == page) lblSerialNumber->setText(mclsDriver->GetSerialNumber());
            // The boot loader's version is read only when a loader exists.
            if (driverOk() && mPage == page && mclsFBL) lblBootLoader->setText(mclsFBL->GetVersion());
            // After a failure the driver's communication error has shown the error page; a failure without
            // one must not leave the page with every button locked.
            if (driverOk())
                unlockButtons();
            else if (mPage == page)
                showErrorPage();
            break;
        }
        case PageSearch:
            // The search is synchronous; its result prepares the selection page, which then
            // follows at once unless an error moved elsewhere meanwhile.
            searchFirmwareFolder();
            unlockButtons();
            if (mPage == PageSearch) cmdForward_Click();
            break;
        case PageSelection:
            // Stops the busy display that showPage started on the search page.
            aniSearch->setRange(0, 1);
            optInternet->setEnabled(!mConfig.LiveUpdateURL().isEmpty());
            // Without an update address the internet option is disabled, and a checked one falls
            // back to Other file.
            if (optInternet->isChecked() && !optInternet->isEnabled()) optOtherFile->setChecked(true);
            break;
        case PageFile:
            ctlFileChooser->setFolder(mConfig.OutputPath());
            ctlFileChooser->setDialogTitle(text(184));
            ctlFileChooser->setButtonCaption(text(183));
            ctlFileChooser->button()->setAccessibleName(withoutMnemonic(text(183)));
            ctlFileChooser->setFilter(text(181));
            ctlFileChooser->setDefaultExtension(text(182));
            // Next stays off until fileNameChanged finds an existing file without wildcards.
            cmdForward->setEnabled(false);
            fileNameChanged();
            if (isVisible()) {
                // Enter typed into the name must not leave the page, even when the focus was there already.
                ctlFileChooser->edit()->setFocus();
                cmdForward->setDefault(false);
            }
            // The file information is cleared here, so the next page never shows an earlier file's
            // data.
            fraFileInfo->hide();
            lblFileInfoHeading->setText(text(348));
            for (QLabel* l : {lblFile, lblSize, lblDate, lblTime, lblVersion}) l->setText(text(327));
            break;
        case PageFileInfo:
            checkSelectedFile();
            break;
        case PageInternet:
            lstInternetSteps->hide();
            pbrInternet->hide();
            cmdForward->setEnabled(false);
            break;
        case PageCheckback: {
            lblReplaceLong->setText(lblLongVersion->text());
            lblReplaceShort->setText(lblShortVersion->text());
            lblNewVersion->setText(lblFileVersion->text());
            // Without firmware in the instrument there is nothing to go back behind.
            const bool older = mFirmwareAvailable &&
                               WizardRules::isDowngrade(lblShortVersion->text(), lblFileVersion->text());
            imgDowngrade->setVisible(older);
            lblDowngrade->setVisible(older);
            // The download line starts from 0 % on each visit.
            lstDownloadSteps->setText(4, text(368).replace(QStringLiteral("[1]"), QStringLiteral("0")));
            break;
        }
        case PageDownload: {
            // Each attempt starts with an empty bar, no ticks and no known line, so the first
            // status highlights its line.
            pbrDownload->setValue(0);
            lstDownloadSteps->reset();
            mLastStatusLine = -1;
            bool ok = false;
            // The loader stays alive until its download returns, even when an error event unloads the
            // window meanwhile.
            if (const std::shared_ptr<CFlashBootLoader> loader = mclsFBL) {
                mDownloading = true;
                // Blocks until the loader returns, with events running; downloadStatus fills in
                // the steps meanwhile and may already show the finished or error page.
                ok = loader->Download(ctlFileChooser->FileName());
                mDownloading = false;
            }
            // The error page is shown only when no status or error handler has shown it already
            // and the window is still loaded.
            if (!ok && !mUnloaded && mPage != PageError) showErrorPage();
            break;
        }
        default:
            break;
    }
}

// ---- page work ------------------------------------------------------------------------------

void frmMain::searchFirmwareFolder() {
    // Without firmware the short version stays empty, and the search takes any file of the family.
    const QString shortVersion = mFirmwareAvailable && mclsDriver ? mclsDriver->GetShortVersion() : QString();
    const FoundFirmware found = FirmwareSearch::searchFolder(
        mConfig.OutputPath(), text(180), shortVersion, mFirmwareAvailable, [this](const QString& fileName) {
            FirmwareCandidate c;
            // Without a loader every file is invalid, so the search finds nothing.
            if (!mclsFBL) return c;
            qint32 size = 0;
            QDateTime date;
            float version = 0;
            mclsFBL->GetFileInformation(fileName, c.valid, c.type, size, date, c.identification, version);
            return c;
        });
    if (found.found()) {
        // A file found is preset in the chooser and offered as the existing firmware, selected by
        // default.
        ctlFileChooser->setFileName(found.fileName);
        lblFileVersion->setText(found.identification);
        lblFoundFile->setText(found.identification);
        lblSearchResult->setText(text(404));
        lblQuestion->setText(text(405));
        optExisting->setEnabled(true);
        optExisting->setChecked(true);
    } else {
        lblSearchResult->setText(text(406).trimmed());
        lblFoundFile->setText(QString());
        lblQuestion->setText(text(407));
        // Without a file found, the existing option is disabled and Other file selected.
        optExisting->setEnabled(false);
        optOtherFile->setChecked(true);
    }
    lblFoundFile->setVisible(found.found());
}

void frmMain::fileNameChanged() {
    // Changes outside the file page, for instance when a search sets the name, leave Next alone.
    if (mPage != PageFile) return;
    const QString name = ctlFileChooser->text();
    // Both checks must pass: no wildcards in the typed text, and the full name an existing file.
    cmdForward->setEnabled(WizardRules::isChoosableName(name) && ctlFileChooser->isUsable());
}

void frmMain::checkSelectedFile() {
    const QString fullName = ctlFileChooser->FileName();
    const QString shortName = ctlFileChooser->ShortName();
    const QString folder = ctlFileChooser->CurrentFolder();
    // The file's folder becomes the firmware folder, even when the file then turns out not to fit.
    if (!folder.isEmpty()) mConfig.setOutputPath(folder);
    bool valid = false;
    qint32 type = 0, size = 0;
    QDateTime date;
    QString identification;
    float version = 0;
    // Without a loader or a name the file stays invalid and fails the check below.
    if (mclsFBL && !fullName.isEmpty())
        mclsFBL->GetFileInformation(fullName, valid, type, size, date, identification, version);
    const QString shortVersion = mFirmwareAvailable && mclsDriver ? mclsDriver->GetShortVersion() : QString();
    if (WizardRules::fits(valid, identification, mFirmwareAvailable, shortVersion)) {
        const QLocale locale = QLocale::system();
        lblFileInfoHeading->setText(text(343));
        lblFile->setText(QDir::toNativeSeparators(fullName));
        // Sizes and times use the system's regional settings, not the add-in's language.
        lblSize->setText(FStr(flashTexts(), mLanguage, 349, locale.toString(size)));
        lblDate->setText(locale.toString(date.date(), QLocale::ShortFormat));
        lblTime->setText(locale.toString(date.time(), QLocale::ShortFormat));
        lblVersion->setText(identification);
        lblFileVersion->setText(identification);
        fraFileInfo->show();
    } else {
        lblFileInfoHeading->setText(FStr(flashTexts(), mLanguage, 350, shortName));
        fraFileInfo->hide();
        // A file that does not fit keeps Next disabled: it cannot reach the check-back page.
        cmdForward->setEnabled(false);
    }
}

void frmMain::cmdSearchUpdate_Click() {
    // Works only on the internet page and with a driver; a second click while searching is
    // prevented by disabling the button.
    if (mPage != PageInternet || !mclsDriver) return;
    // The search waits for the network with events running: nothing may leave the page meanwhile.
    lockButtons();
    cmdSearchUpdate->setEnabled(false);
    // The last error is cleared, so the failure text shows only what this search reported.
    mLastErrorNumber = 0;
    mLastErrorDescription.clear();
    // A new client for each search; unload releases it.
    mclsFirmwareUpdate = std::make_shared<Firmware>();
    mclsFirmwareUpdate->setLanguage(mLanguage);
    // Kept alive here while it waits, whatever happens to the window meanwhile.
    const std::shared_ptr<Firmware> client = mclsFirmwareUpdate;
    connect(mclsFirmwareUpdate.get(), &Firmware::Error, this,
            [this](qint32 number, const QString& description) {
                mLastErrorNumber = number;
                mLastErrorDescription = description;
            });
    connect(mclsFirmwareUpdate.get(), &Firmware::DownloadProgress, this,
            [this](qint16 percent) { pbrInternet->setValue(qBound(0, int(percent), 100)); });
    lstInternetSteps->reset();
    lstInternetSteps->show();
    lblInternetResult->hide();
    pbrInternet->setRange(0, 100);
    pbrInternet->setValue(0);
    pbrInternet->show();
    lstInternetSteps->highlight(0);

    DeviceInfoStruct device;
    device.DriverVersion = mclsDriver->GetDriverInfo(DRI_VERSION);
    device.DriverLanguageCode = QStringLiteral("10000");
    device.LongVersion = mclsDriver->GetLongVersion();
    device.ShortVersion = mclsDriver->GetShortVersion();
    device.SerialNumber = mclsDriver->GetSerialNumber();
    device.CompanyName = mclsDriver->GetCompanyName();
    device.ManufacturerName = mclsDriver->GetManufacturerName();
    // The driver calls may run events and unload the window or change the page; the search then
    // stops without touching the page.
    if (mUnloaded || mPage != PageInternet) return;

    lstInternetSteps->setTicked(0, true);
    lstInternetSteps->highlight(1);
    const QString url = mConfig.LiveUpdateURL();
    bool newer = false;
    FirmwareInfoStruct offered;
    // Port 0: the address's own port, 80 for an http address without one.
    const QVariant answered = client->CheckForUpdate(url, device, newer, offered, 0, 30);
    if (mUnloaded) return;
    // An invalid or false answer means the server could not be asked; the text shows the last
    // error the client reported.
    if (!answered.isValid() || !answered.toBool()) {
        internetResult(FStr(flashTexts(), mLanguage, 451, mLastErrorDescription, mLastErrorNumber));
        return;
    }
    if (!newer) {
        internetResult(text(452));
        return;
    }
    lstInternetSteps->setTicked(1, true);
    lstInternetSteps->highlight(2);
    // The server names the file; it may only ever land in the firmware folder.
    if (!WizardRules::isPlainFileName(offered.FileName)) {
        internetResult(text(454));
        return;
    }
    const QString folder = mConfig.OutputPath();
    // The firmware folder is created when it does not exist yet.
    QDir().mkpath(folder);
    const QString destination = QDir(folder).filePath(offered.FileName);
    // The file is fetched from below the update address under its own name.
    const bool fetched =
        client->Download(url + QLatin1Char('/') + offered.FileName, destination, nullptr, 0, 30);
    if (mUnloaded) return;
    if (!fetched) {
        internetResult(FStr(flashTexts(), mLanguage, 451, mLastErrorDescription, mLastErrorNumber));
        return;
    }
    bool valid = false;
    qint32 type = 0, size = 0;
    QDateTime date;
    QString identification;
    float version = 0;
    // A fetched file without a loader stays invalid and is removed.
    if (mclsFBL) mclsFBL->GetFileInformation(destination, valid, type, size, date, identification, version);
    if (!valid) {
        // Nothing unusable is left behind for the next folder search.
        QFile::remove(destination);
        internetResult(text(454));
        return;
    }
    lstInternetSteps->setTicked(2, true);
    ctlFileChooser->setFileName(destination);
    // The version shown on the check-back page is the server's, not the file's identification.
    lblFileVersion->setText(offered.Version);
    internetResult(FStr(flashTexts(), mLanguage, 453, offered.Title, offered.Version, offered.Description),
                   true);
}

void frmMain::internetResult(const QString& result, bool found) {
    // Every ending of the search unlocks the buttons, and only a fetched file enables Next.
    unlockButtons();
    // Next goes on only with a file the search has just fetched.
    cmdForward->setEnabled(found);
    lblInternetResult->setText(result);
    lblInternetResult->show();
    lstInternetSteps->hide();
    pbrInternet->hide();
    cmdSearchUpdate->setEnabled(true);
}

// ---- events ---------------------------------------------------------------------------------

void frmMain::downloadStatus(qint32 status, qint16 progress, qint32 error) {
    // The loader's error number is not used here; showErrorPage asks the loader for its error.
    Q_UNUSED(error);
    if (mUnloaded) return;
    // A failure shows the error page and forgets the current line.
    if (status == DLST_FAILED) {
        showErrorPage();
        mLastStatusLine = -1;
        return;
    }
    const DownloadStep step = WizardRules::downloadStep(status, progress);
    // Unknown states change nothing.
    if (step.line < 0) return;
    if (status == DLST_DOWNLOAD)
        lstDownloadSteps->setText(4, FStr(flashTexts(), mLanguage, 368, int(progress)));
    // Only a new line re-ticks and re-highlights; progress reports on the same line just move the
    // bar.
    if (step.line != mLastStatusLine) {
        // Every step before this one is done, also one the loader's generation passes over silently.
        for (int line = 0; line < step.line; ++line) lstDownloadSteps->setTicked(line, true);
        lstDownloadSteps->highlight(step.line);
        mLastStatusLine = step.line;
    }
    pbrDownload->setValue(step.progress);
    if (status == DLST_COMPLETE) {
        // Completion holds the page for the two pauses, with events running, so the last ticks can
        // be seen; either pause may end with the window unloaded.
        pause(mEnvironment.completionPauseMs);
        if (mUnloaded) return;
        lstDownloadSteps->setTicked(6, true);
        pbrDownload->setValue(100);
        pause(mEnvironment.finalPauseMs);
        if (mUnloaded) return;
        // The buttons were locked for the download and are unlocked before the finished page sets
        // them again.
        unlockButtons();
        showPage(PageFinished);
    }
}

void frmMain::showErrorPage() {
    if (mUnloaded) return;
    // The loader's own text when it reports an error, otherwise a general one.
    if (mclsFBL && mclsFBL->DownloadError() != DLES_NO_ERROR)
        lblErrorDescription->setText(mclsFBL->GetDownloadErrorText(mclsFBL->DownloadError()));
    else
        lblErrorDescription->setText(text(390));
    // Already on the error page, only the text changes, and the page work is not repeated.
    if (mPage != PageError) showPage(PageError);
}

void frmMain::componentError(qint32 number, const QString& description, const QString& function) {
    if (mUnloaded) return;
    // Any error reported by the driver or the loader ends the wizard: the operator sees the
    // message, then the window is unloaded and closed.
    Message m;
    m.number = 171;
    m.text = FStr(flashTexts(), mLanguage, 171, number, description, function);
    m.title = text(172);
    m.icon = MessageIcon::Critical;
    presenter().show(m);
    unload();
    hide();
    done(QDialog::Rejected);
}

void frmMain::pause(int ms) {
    // The pause keeps the window alive: events go on while it lasts.
    QDeadlineTimer deadline(ms);
    // Events are processed in slices of up to 20 ms, with short sleeps in between; a pause of 0
    // returns at once.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(qMin<qint64>(10, qMax<qint64>(0, deadline.remainingTime())));
    }
}

}  // namespace LumoraFirmwareUpdate
