// The shell: one main window per user and settings folder; a second start ends at once, silently.

#include <QApplication>

#include "ClassFactory.h"
#include "Clock.h"
#include "SingleInstance.h"
#include "frmMain.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumoraTools"));

    SingleInstance instance(qEnvironmentVariable("LUMORA_SETTINGS_DIR"));
    if (!instance.tryClaim()) return 0;

    SystemClock clock;
    ClassFactory factory;
    frmMain::Seams seams;
    seams.clock = &clock;
    seams.factory = &factory;
    seams.arguments = QApplication::arguments().mid(1);
    frmMain window(std::move(seams));
    if (!window.Load()) return 1;
    window.show();
    return QApplication::exec();
}
