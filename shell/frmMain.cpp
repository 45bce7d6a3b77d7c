#include "frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <optional>

#include "CConnectionController.h"
#include "CDriver.h"
#include "CMenu.h"
#include "CTracer.h"
#include "ClassFactory.h"
#include "Clock.h"
#include "CommandBar.h"
#include "ConnectionPanel.h"
#include "FStr.h"
#include "LaunchRules.h"
#include "LocalizeForm.h"
#include "ModuleList.h"
#include "ModuleTraits.h"
#include "MonitorSwitch.h"
#include "QtMessagePresenter.h"
#include "ShellIcons.h"
#include "ShellLanguage.h"
#include "ShellMessage.h"
#include "ShellTexts.h"
#include "ShellVersion.h"
#include "Twips.h"
#include "UpdateQuery.h"
#include "WaitCursor.h"
#include "WindowLayout.h"
#include "frmAbout.h"
#include "frmDeviceConfig.h"
#include "frmMonitor.h"
#include "frmOptions.h"
#include "frmSplash.h"

namespace {

// The start sequence keeps the splash window up at least this long (whole seconds)...
constexpr qint32 kSplashSeconds = 3;
// ...and gives the window's events this long to settle before the menus are built.
constexpr int kSettleMs = 1000;
// The date and time panels' room beyond their texts.
constexpr int kDateExtraTwips = 250;
constexpr int kTimeExtraTwips = 350;
// Module icons are shown large, as the operator's main way into the add-ins.
constexpr int kModuleIconSize = 48;

QString shellText(int number) { return FStr(shellTexts(), GetLanguage(), number); }

// A tooltip that keeps the add-in's line breaks and wraps long lines.
QString tipHtml(const QString& text) {
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p>") + html + QStringLiteral("</p>");
}

}  // namespace

frmMain::frmMain(Seams seams, QWidget* parent) : QMainWindow(parent), mSeams(std::move(seams)) {
    Q_ASSERT(mSeams.clock && mSeams.factory);
    if (!mSeams.presenter) {
        mOwnPresenter = std::make_unique<QtMessagePresenter>(this);
        mSeams.presenter = mOwnPresenter.get();
    }
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("[101]"));

    lvwModules = new QListWidget(this);
    lvwModules->setObjectName(QStringLiteral("lvwModules"));
    lvwModules->setViewMode(QListView::IconMode);
    lvwModules->setMovement(QListView::Static);
    lvwModules->setResizeMode(QListView::Adjust);
    lvwModules->setWrapping(true);
    lvwModules->setWordWrap(true);
    lvwModules->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwModules->setTextElideMode(Qt::ElideNone);
    lvwModules->viewport()->installEventFilter(this);
    lvwModules->installEventFilter(this);
    connect(lvwModules, &QListWidget::itemDoubleClicked, this, [this] { RunModule(); });
    setCentralWidget(lvwModules);

    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * 110, metrics.height() * 34);
}

frmMain::~frmMain() {
    Unload();
    // The command bar takes its bands off the window, so it goes while the window is still whole.
    delete mMenu;
    delete tbrMain;
}

frmMonitor* frmMain::monitor() const { return mMonitor; }

bool frmMain::Load() {
    setWindowIcon(ShellIcon(QStringLiteral("APP_ICON")));

    if (!gclsAppConfig.Load()) {
        // "Unable to load configuration.\nProgram terminated.", "Initializing error"
        present(ShellMessage{152, 151, MessageIcon::Critical, MessageButtons::Ok, {}});
        return false;
    }
    SetLanguage(gclsAppConfig.LanguageCode());
    LocalizeForm(this, shellTexts(), GetLanguage(), QString::fromLatin1(kShellCaptionKinds));
    lvwModules->setAccessibleName(shellText(115));

    mSplash = new frmSplash(gclsAppConfig.Vendor(), *mSeams.clock, this);
    mSplash->ShowDialog(this, kSplashSeconds);
    mSeams.clock->sleepMs(kSettleMs);

    createMenu();
    gclsDevices.Load();

    mDriver = mSeams.createDriver ? mSeams.createDriver()
                                  : mSeams.factory->CreateDriver(ClassFactory::DriverClass());
    if (!mDriver) mDriver = std::make_unique<CDriver>();
    mDriver->setLanguage(GetLanguage());
    mController = std::make_unique<CConnectionController>(*mDriver, gclsDevices);
    connect(mController.get(), &CConnectionController::StateChanged, this, &frmMain::showState);
    connect(mController.get(), &CConnectionController::Message, this,
            [this](const ShellMessage& message) { present(message); });

    InitStatusBar();
    LoadModuleList();

    if (MonitorSwitch(mSeams.arguments)) startMonitor();

    // The keyboard starts on the add-ins: arrows pick one, Enter launches it.
    lvwModules->setFocus();
    if (mSplash) mSplash->InitalizeHideDialog();
    mLoaded = true;
    return true;
}

void frmMain::createMenu() {
    tbrMain = new CommandBar(this);
    mMenu = new CMenu(*this, this);
    mMenu->setToolBar(tbrMain);
    mMenu->setStatusBar(statusBar());
    mMenu->CreateToolBar();
    mMenu->setInternetUpdateEnabled(!gclsAppConfig.WebsiteUpdate().isEmpty());
    // A description covers the whole status bar; the indicator would sit on top of it.
    connect(mMenu, &CMenu::ShowMenuDescription, this, [this] {
        if (mController) mController->ShowConnectionLed(false);
    });
    connect(mMenu, &CMenu::HideMenuDescription, this, [this] {
        if (mController) mController->ShowConnectionLed(true);
    });
}

void frmMain::InitStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrMain"));
    // Normal widgets, so that a command's description shown over the bar covers all four.
    auto* filler = new QLabel(bar);
    filler->setObjectName(QStringLiteral("sbrMainPanel1"));
    bar->addWidget(filler, 1);
    mConnectionPanel = new ConnectionPanel(bar);
    bar->addWidget(mConnectionPanel);
    mDatePanel = new QLabel(bar);
    mDatePanel->setObjectName(QStringLiteral("sbrMainDate"));
    mDatePanel->setAlignment(Qt::AlignCenter);
    bar->addWidget(mDatePanel);
    mTimePanel = new QLabel(bar);
    mTimePanel->setObjectName(QStringLiteral("sbrMainTime"));
    mTimePanel->setAlignment(Qt::AlignCenter);
    bar->addWidget(mTimePanel);

    mDateTimeTimer = new QTimer(this);
    mDateTimeTimer->setInterval(1000);
    connect(mDateTimeTimer, &QTimer::timeout, this, &frmMain::updateDateTime);
    mDateTimeTimer->start();
    updateDateTime();

    mController->InitStatusBar();
    fillDeviceConfigCombo();
}

void frmMain::updateDateTime() {
    const QDateTime now = mSeams.clock->now();
    const QLocale locale;
    const int dpi = logicalDpiX();
    auto setPanel = [dpi](QLabel* panel, const QString& text, int extraTwips) {
        if (panel->text() == text) return;
        panel->setText(text);
        const int margins = panel->contentsMargins().left() + panel->contentsMargins().right();
        panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(text) + margins +
                               TwipsToPixels(extraTwips, dpi));
    };
    setPanel(mDatePanel, locale.toString(now.date(), QLocale::ShortFormat), kDateExtraTwips);
    setPanel(mTimePanel, locale.toString(now.time(), QLocale::ShortFormat), kTimeExtraTwips);
}

void frmMain::showState(const ConnectionState& state) {
    if (mMenu) {
        mMenu->setEnabled(QStringLiteral("FileConnectionOpen"), state.openEnabled);
        mMenu->setEnabled(QStringLiteral("FileConnectionClose"), state.closeEnabled);
        mMenu->setEnabled(QStringLiteral("FileSimulation"), state.simulationEnabled);
    }
    if (mConnectionPanel) mConnectionPanel->setState(state);
}

void frmMain::fillDeviceConfigCombo() {
    QComboBox* list = mMenu ? mMenu->DeviceConfigList() : nullptr;
    if (!list || !mController) return;
    if (!list->property("lumoraFollowed").toBool()) {
        // The menus are rebuilt with each language change, and the list with them.
        list->setProperty("lumoraFollowed", true);
        connect(list, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (mController) mController->SelectDeviceConfig(index);
        });
    }
    const QSignalBlocker blocker(list);
    list->clear();
    for (const CConnectionController::DeviceConfigEntry& entry : mController->DeviceConfigList())
        list->addItem(entry.text, entry.id);
    list->setCurrentIndex(mController->SelectedDeviceConfig());
}

void frmMain::FillDeviceConfigList() {
    WaitCursor wait;
    mController->FillDeviceConfigList();
    fillDeviceConfigCombo();
}

void frmMain::SetConnection(bool open, bool simulation) {
    WaitCursor wait;
    mController->SetConnection(open, simulation);
}

void frmMain::LoadModuleList() {
    lvwModules->clear();
    ttpMain.reset();
    const ModuleList list = ModuleList::Fill(mInstalledModules, *mSeams.factory, GetLanguage());

    lvwModules->setIconSize({kModuleIconSize, kModuleIconSize});
    for (const ModuleList::Entry& entry : list.Entries) {
        if (!imlModules.contains(entry.ImageKey)) {
            QPixmap picture;
            picture.loadFromData(entry.Icon);
            imlModules.insert(entry.ImageKey,
                              moduleIcon(picture.isNull() ? fallbackModulePicture() : picture));
        }
        auto* item = new QListWidgetItem(imlModules.value(entry.ImageKey), entry.Caption);
        item->setData(Qt::UserRole, entry.ID);
        item->setData(Qt::AccessibleTextRole, entry.Caption);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lvwModules->addItem(item);
    }
    layoutModuleItems();
    if (lvwModules->count() > 0) lvwModules->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    for (const ModuleList::Message& message : list.Messages)
        present(ShellMessage{message.Text, message.Title, MessageIcon::Critical, MessageButtons::Ok,
                             message.Arguments});
}

QPixmap frmMain::fallbackModulePicture() const {
    QPixmap picture = ShellPicture(QStringLiteral("APP_ICON@2x"));
    if (picture.isNull()) picture = ShellPicture(QStringLiteral("APP_ICON"));
    if (picture.isNull()) picture = style()->standardIcon(QStyle::SP_FileIcon).pixmap(kModuleIconSize);
    return picture;
}

QIcon frmMain::moduleIcon(QPixmap picture) const {
    // Every add-in at the list's size whatever the size of its picture: a small one would otherwise
    // stay small beside the others, as an icon never grows by itself.
    const qreal ratio = lvwModules->devicePixelRatioF();
    const QSize side = QSize(kModuleIconSize, kModuleIconSize) * ratio;
    picture.setDevicePixelRatio(1.0);
    if (picture.size() != side) picture = picture.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return QIcon(picture);
}

void frmMain::layoutModuleItems() {
    // Each entry as high as its caption needs once wrapped to the cell's width: the list's own measure
    // takes a caption that fits on one line unwrapped, and then cuts off the second line it draws.
    const QFontMetrics metrics = lvwModules->fontMetrics();
    const int textMargin =
        lvwModules->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvwModules) + 1;
    const int width = qMax(kModuleIconSize * 2, metrics.averageCharWidth() * 16);
    int height = kModuleIconSize + metrics.lineSpacing();
    for (int row = 0; row < lvwModules->count(); ++row) {
        QListWidgetItem* item = lvwModules->item(row);
        const QRect text = metrics.boundingRect(QRect(0, 0, width - 2 * textMargin, 100000),
                                                Qt::TextWordWrap | Qt::AlignHCenter, item->text());
        const QSize size(width, kModuleIconSize + text.height() + 4 * textMargin);
        item->setSizeHint(size);
        height = qMax(height, size.height());
    }
    const int gap = TwipsToPixels(90, logicalDpiX());
    lvwModules->setGridSize({width + gap, height + gap});
}

std::unique_ptr<AddIn> frmMain::CreateAddIn(const QListWidgetItem* item) {
    if (!item) return {};
    const CInstalledModule* module = mInstalledModules.InstalledModuls(item->data(Qt::UserRole).toInt());
    if (!module) return {};
    try {
        std::unique_ptr<AddIn> addIn = mSeams.factory->CreateAddIn(module->ClassName());
        if (addIn) addIn->setLanguage(GetLanguage());
        return addIn;
    } catch (...) {
        return {};
    }
}

void frmMain::RunModule() {
    if (!mController || mRunningModule) return;
    const QList<QListWidgetItem*> selected = lvwModules->selectedItems();
    if (selected.isEmpty()) return;
    std::unique_ptr<AddIn> addIn = CreateAddIn(selected.first());
    if (!addIn) return;

    // A module launched from inside another's run would share its driver mid-conversation.
    mRunningModule = true;
    // The hourglass covers the opening the operator agreed to, not the module's own windows.
    std::optional<WaitCursor> opening;
    LaunchRules::RunModule(
        *mController, ModuleTraits::Of(*addIn),
        [&](const ShellMessage& question) {
            const bool yes = present(question) == MessageAnswer::Yes;
            if (yes) opening.emplace();
            return yes;
        },
        [&](const ShellMessage& refusal) {
            opening.reset();
            present(refusal);
        },
        [&] {
            opening.reset();
            try {
                addIn->Run(mDriver.get());
                return addIn->ReconnectRequired();
            } catch (...) {
                // The module's errors are its own; the shell carries on with the connection closed.
                return true;
            }
        });
    opening.reset();
    mRunningModule = false;
}

void frmMain::showModuleTip(const QPoint& position) {
    QListWidgetItem* item = lvwModules->itemAt(position);
    const int index = item ? lvwModules->row(item) : -1;
    if (ttpMain.hover(index)) {
        if (std::unique_ptr<AddIn> addIn = CreateAddIn(item)) ttpMain.setText(addIn->Description());
    }
    if (ttpMain.text().isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(lvwModules->viewport()->mapToGlobal(position), tipHtml(ttpMain.text()),
                       lvwModules->viewport(), lvwModules->visualItemRect(item));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (lvwModules && watched == lvwModules->viewport() && event->type() == QEvent::ToolTip) {
        showModuleTip(static_cast<QHelpEvent*>(event)->pos());
        return true;
    }
    if (lvwModules && watched == lvwModules && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunModule();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::startMonitor() {
    const QString programFolder =
        mSeams.monitorProgramFolder.isEmpty() ? CTracer::ProgramFolder() : mSeams.monitorProgramFolder;
    const QString dataFolder =
        mSeams.monitorDataFolder.isEmpty() ? CTracer::DataFolder() : mSeams.monitorDataFolder;
    Clock* clock = mSeams.clock;
    mTracer = std::make_unique<CTracer>(programFolder, dataFolder, [clock] { return clock->now(); });
    mController->setTraceFlag(true);
    connect(mController.get(), &CConnectionController::TraceSend, mTracer.get(), &CTracer::TraceSend);
    connect(mController.get(), &CConnectionController::TraceReceive, mTracer.get(), &CTracer::TraceReceive);
    connect(mController.get(), &CConnectionController::TraceSeparator, mTracer.get(), &CTracer::AddLine);
    // A window of its own beside the main window; it goes when the main window unloads.
    mMonitor = new frmMonitor(*mTracer);
    mMonitor->show();
}

MessageAnswer frmMain::present(const ShellMessage& message) {
    return present(message.Presented(MessageLanguage()));
}

MessageAnswer frmMain::present(const Message& message) {
    // The operator answers with the ordinary pointer, even in the middle of an hourglass.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const MessageAnswer answer = mSeams.presenter->show(message);
    if (waiting) QApplication::restoreOverrideCursor();
    return answer;
}

void frmMain::MenuFileDeviceConfig() {
    {
        frmDeviceConfig dialog(gclsDevices, *mSeams.presenter, this);
        dialog.exec();
    }
    FillDeviceConfigList();
}

void frmMain::MenuFileOpenConnection() { SetConnection(true, false); }

void frmMain::MenuFileCloseConnection() { SetConnection(false, false); }

void frmMain::MenuFileSimulation() { SetConnection(true, true); }

void frmMain::MenuFileExit() { close(); }

void frmMain::MenuToolsOptions() {
    {
        frmOptions dialog(this);
        dialog.exec();
    }
    WaitCursor wait;
    setWindowTitle(shellText(101));
    lvwModules->setAccessibleName(shellText(115));
    mDriver->setLanguage(GetLanguage());
    LoadModuleList();
    mMenu->CreateToolBar();
    // The rebuilt command starts disabled like every time it is created.
    mMenu->setInternetUpdateEnabled(!gclsAppConfig.WebsiteUpdate().isEmpty());
    mController->ShowConnectionLed(true);
    mController->SetConnection(false, false);
    FillDeviceConfigList();
}

void frmMain::MenuHelpUpdate() {
    // "If you proceed the Internet Browser will start and open the ... update site.", "Internet Update"
    if (present(ShellMessage{404, 403, MessageIcon::Information, MessageButtons::OkCancel, {}}) !=
        MessageAnswer::Ok)
        return;
    // Without an update page there is nowhere to go; the command is then disabled anyway.
    if (gclsAppConfig.WebsiteUpdate().isEmpty()) return;
    const QUrl address(UpdateQuery::Address(
        gclsAppConfig.WebsiteUpdate(), UpdateQuery::Text(mInstalledModules, ShellVersion(), GetLanguage())));
    if (mSeams.openUrl)
        mSeams.openUrl(address);
    else
        QDesktopServices::openUrl(address);
}

void frmMain::MenuHelpAbout() {
    frmAbout dialog(mInstalledModules, gclsAppConfig.Vendor(), this);
    dialog.exec();
}

void frmMain::closeEvent(QCloseEvent* event) {
    Unload();
    event->accept();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const QScreen* current = screen();
    if (!current || isMaximized() || isFullScreen()) return;
    if (MaximiseForScreen(frameGeometry().size(), current->availableGeometry().size())) {
        // Not from inside the resize itself.
        QTimer::singleShot(0, this, [this] {
            if (!isMaximized()) showMaximized();
        });
    }
}

void frmMain::Unload() {
    if (!mLoaded || mUnloaded) return;
    mUnloaded = true;
    if (mDateTimeTimer) mDateTimeTimer->stop();
    // The indicator goes first; an open port is closed (with its separator in the monitor).
    mController->Shutdown();
    delete mMonitor;
    mTracer.reset();
    mController.reset();
    mDriver.reset();
    // Exit may come from one of the menu's own actions: the menu goes once that has returned.
    if (mMenu) mMenu->deleteLater();
    gclsAppConfig.setLanguageCode(GetLanguage());
    gclsAppConfig.Save();
}
