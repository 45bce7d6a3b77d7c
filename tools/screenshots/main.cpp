// lumora-screenshots: opens the shell's windows the way the shell does and saves a picture of each, for the
// documentation. scripts/screenshots runs it under a virtual X server against a virtual instrument.

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "CAppConfig.h"
#include "CConnectionController.h"
#include "ClassFactory.h"
#include "Clock.h"
#include "Language.h"
#include "ScriptedMessagePresenter.h"
#include "frmMain.h"
#include "frmMonitor.h"
#include "frmSplash.h"

namespace {

// Drives the shell's main window once per language and saves a PNG of each window it reaches, in
// an operator's order. For each language, main stores the language in the saved configuration,
// gives the window the regional settings for that language and builds a fresh Camera. takeLanguage
// then builds frmMain with a scripted presenter and a URL opener that does nothing, and
// photographs the main window, its first menu, the splash screens and the dialogs. Only if the
// named configuration connects does it add the connected window, the monitor and the evaluation. A
// modal dialog blocks inside the call that opens it, so Camera starts a timer-driven poll before
// that call; the poll grabs the active modal widget and closes it, which lets the call return. Any
// missing or unwritable picture marks the Camera as failed, and main then exits with 1.
void say(const QString& text) { std::fprintf(stderr, "lumora-screenshots: %s\n", qPrintable(text)); }

// Lets the windows lay themselves out and paint.
void settle(int ms = 300) {
    // Runs pending events in slices of up to 20 ms with 10 ms sleeps until `ms` has passed,
    // because no exec() loop is running to deliver layout and paint events.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

class Camera {
public:
    explicit Camera(const QString& folder) : mFolder(folder) {}

    // Waits the default 300 ms, then grabs the widget into a pixmap and writes FOLDER/NAME.png. It
    // prints the path and size to stdout. A failure sets mFailed, and it stays set for the rest of
    // this Camera's pictures.
    bool take(QWidget* window, const QString& name) {
        if (!window) {
            say(QStringLiteral("%1: no window to take").arg(name));
            mFailed = true;
            return false;
        }
        settle();
        const QString path = QDir(mFolder).filePath(name + QStringLiteral(".png"));
        const QPixmap picture = window->grab();
        if (picture.isNull() || !picture.save(path)) {
            say(QStringLiteral("cannot write %1").arg(path));
            mFailed = true;
            return false;
        }
        std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
        return true;
    }

    // A modal dialog that `open` runs: taken once it is up (and `ready` says it has done its work), then
    // closed as Cancel would.
    void takeModal(const std::function<void()>& open, const QString& name,
                   std::function<bool(QWidget*)> ready = {}) {
        // The zero-delay timer can only fire once an event loop runs, and that is the dialog's own
        // modal loop inside open(). The poll therefore sets `taken` before open() returns.
        bool taken = false;
        // Kept in a member so that every retry of poll sees it; each takeModal call replaces it.
        mReady = std::move(ready);
        QTimer::singleShot(0, qApp, [this, name, &taken] { poll(name, taken, 100); });
        open();
        if (!taken) {
            say(QStringLiteral("%1: the dialog did not open").arg(name));
            mFailed = true;
        }
    }

    bool failed() const { return mFailed; }

private:
    // Retries every 100 ms while there is no modal widget or `ready` rejects it. Starting with 100
    // tries, it waits about ten seconds, then stops silently and leaves `taken` false for
    // takeModal to report.
    void poll(const QString& name, bool& taken, int triesLeft) {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || (mReady && !mReady(dialog))) {
            if (triesLeft > 0)
                QTimer::singleShot(100, qApp, [=, this, &taken] { poll(name, taken, triesLeft - 1); });
            return;
        }
        take(dialog, name);
        taken = true;
        // Closing the dialog ends its modal loop, and that is what lets open() in takeModal
        // return.
        dialog->close();
    }

    QString mFolder;
    bool mFailed = false;
    std::function<bool(QWidget*)> mReady;
};

struct LanguageName {
    const char* code;
    qint32 base;
};
// Maps the codes accepted by --languages to the language values that the configuration and the
// add-ins take.
constexpr LanguageName kLanguages[] = {
    {"de", LNG_GERMAN}, {"en", LNG_ENGLISH}, {"fr", LNG_FRENCH}, {"it", LNG_ITALIAN}};

// Returns false when loading or saving fails; main reports that as "cannot prepare" and exits with
// 1.
bool storeLanguage(qint32 base) {
    CAppConfig config;
    if (!config.Load()) return false;
    config.setLanguageCode(base);
    return config.Save();
}

// The module list's entry of an add-in, found by the caption the add-in gives in the language.
QListWidgetItem* moduleItem(QListWidget* modules, ClassFactory& factory, const QString& className,
                            qint32 language) {
    // The add-in is created only to ask for its caption in `language`. The result is nullptr when
    // the list or the add-in is missing, or when no item matches exactly.
    std::unique_ptr<AddIn> addIn = factory.CreateAddIn(className);
    if (!modules || !addIn) return nullptr;
    addIn->setLanguage(language);
    const QList<QListWidgetItem*> found = modules->findItems(addIn->Caption(), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Every picture of one language, in the order an operator meets the windows.
void takeLanguage(Camera& camera, const QString& configuration, const QString& logFolder, qint32 language) {
    // The presenter collects messages instead of showing them, and they are written out at the
    // end. The no-op openUrl keeps any link from opening a browser during the run.
    SystemClock clock;
    ClassFactory factory;
    ScriptedMessagePresenter presenter;
    frmMain::Seams seams;
    seams.clock = &clock;
    seams.factory = &factory;
    seams.presenter = &presenter;
    seams.arguments = {QStringLiteral("/monitor")};
    seams.openUrl = [](const QUrl&) {};
    seams.monitorProgramFolder = logFolder;
    seams.monitorDataFolder = logFolder;
    frmMain window(std::move(seams));
    if (!window.Load()) {
        say(QStringLiteral("the main window did not load"));
        return;
    }
    window.show();
    // The monitor stands beside the main window, as an operator would place it.
    if (window.monitor()) window.monitor()->hide();
    settle(500);
    camera.take(&window, QStringLiteral("main-not-connected"));
    // The first menu of the menu bar, opened under its title.
    if (QMenuBar* bar = window.menuBar(); bar && !bar->actions().isEmpty()) {
        QAction* first = bar->actions().constFirst();
        if (QMenu* menu = first->menu()) {
            // Places the popup at the bottom-left corner of the first menu-bar action, mapped to
            // screen coordinates, so it appears where a click on its title would open it.
            menu->popup(bar->mapToGlobal(bar->actionGeometry(first).bottomLeft()));
            camera.take(menu, QStringLiteral("menu-file"));
            menu->hide();
        }
    }

    // Vendor 0 and 1 produce the two splash pictures, one per brand.
    for (qint32 vendor : {0, 1}) {
        frmSplash splash(vendor, clock, &window);
        splash.ShowDialog(&window, 1);
        camera.take(&splash, vendor == 0 ? QStringLiteral("splash") : QStringLiteral("splash-second-brand"));
        splash.hide();
    }
    camera.takeModal([&window] { window.MenuHelpAbout(); }, QStringLiteral("about"));
    camera.takeModal([&window] { window.MenuToolsOptions(); }, QStringLiteral("options"));

    // index stays -1 when there is no menu, no list or no matching entry. In that case all
    // connected pictures are skipped, and only a message is printed, not a failure.
    QComboBox* list = window.menu() ? window.menu()->DeviceConfigList() : nullptr;
    const int index = list ? list->findText(configuration) : -1;
    if (index < 0) {
        say(QStringLiteral("no interface configuration \"%1\" in the toolbar").arg(configuration));
    } else {
        list->setCurrentIndex(index);
        window.MenuFileOpenConnection();
        settle(500);
        // The connected picture is still taken when the connection fails, so this only warns.
        if (!window.controller()->Connected()) say(QStringLiteral("the virtual instrument did not connect"));
        camera.take(&window, QStringLiteral("main-connected"));
        if (frmMonitor* monitor = window.monitor()) {
            monitor->show();
            // The monitor is made as wide as the main window while keeping its own height.
            monitor->resize(window.width(), monitor->height());
            camera.take(monitor, QStringLiteral("monitor"));
            monitor->hide();
        }
        // The survey evaluation, launched from the module list as a double-click does, once it has read
        // the instrument's database.
        if (QListWidgetItem* item =
                moduleItem(window.modules(), factory, ClassFactory::EvaluationClass(), language)) {
            window.modules()->setCurrentItem(item);
            camera.takeModal([&window] { window.RunModule(); }, QStringLiteral("evaluation"),
                             [](QWidget* dialog) {
                                 // The evaluation is grabbed only once cmdSaveReport exists and is
                                 // enabled, which is the sign it has read the database.
                                 auto* report =
                                     dialog->findChild<QPushButton*>(QStringLiteral("cmdSaveReport"));
                                 return report && report->isEnabled();
                             });
        } else {
            say(QStringLiteral("no evaluation add-in in the module list"));
        }
    }
    camera.takeModal([&window] { window.MenuFileDeviceConfig(); }, QStringLiteral("configurations"));
    // Every message the scripted presenter received is echoed to stderr, so a run's dialogs stay
    // visible in the log.
    for (const Message& message : presenter.shown) say(QStringLiteral("message: %1").arg(message.text));
    window.close();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumoraTools"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a picture of each of the shell's windows."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("output"), QStringLiteral("Folder for the pictures; one subfolder per language."),
         QStringLiteral("folder")},
        {QStringLiteral("languages"),
         QStringLiteral("Languages, comma-separated (de,en,fr,it). Default de,en."), QStringLiteral("list"),
         QStringLiteral("de,en")},
        {QStringLiteral("configuration"),
         QStringLiteral(
             "The interface configuration of the virtual instrument. Default \"Virtual instrument\"."),
         QStringLiteral("name"), QStringLiteral("Virtual instrument")},
        {QStringLiteral("log-folder"), QStringLiteral("Where the monitor writes its log."),
         QStringLiteral("folder")},
    });
    parser.process(application);
    // Exit code 2 means wrong usage and 1 means a failed run, here and in the language loop.
    if (!parser.isSet(QStringLiteral("output")) || !parser.isSet(QStringLiteral("log-folder"))) {
        say(QStringLiteral("--output and --log-folder are required"));
        return 2;
    }

    bool failed = false;
    // The default "de,en" gives two passes. An unknown code, including an empty one from "de,",
    // stops with 2 even after earlier languages have been written.
    for (const QString& code : parser.value(QStringLiteral("languages")).split(QLatin1Char(','))) {
        const auto* language =
            std::find_if(std::begin(kLanguages), std::end(kLanguages),
                         [&code](const LanguageName& l) { return code == QLatin1String(l.code); });
        if (language == std::end(kLanguages)) {
            say(QStringLiteral("unknown language \"%1\"").arg(code));
            return 2;
        }
        const QString folder = QDir(parser.value(QStringLiteral("output"))).filePath(code);
        // Creates OUTPUT/CODE with any missing parents before the language is stored.
        if (!QDir().mkpath(folder) || !storeLanguage(language->base)) {
            say(QStringLiteral("cannot prepare %1").arg(folder));
            return 1;
        }
        // An operator working in a language has the regional settings that go with it (the status bar's
        // date).
        QLocale::setDefault(QLocale(code));
        // Each language gets its own Camera, so its failure flag covers only that language until
        // it is ORed into `failed`.
        Camera camera(folder);
        takeLanguage(camera, parser.value(QStringLiteral("configuration")),
                     parser.value(QStringLiteral("log-folder")), language->base);
        failed = failed || camera.failed();
    }
    return failed ? 1 : 0;
}
