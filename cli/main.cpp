#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "Cli.h"

int main(int argc, char* argv[]) {
    // The PDF report draws text, which needs the GUI library's fonts; nothing is ever shown, so it runs on
    // the offscreen platform unless told otherwise. Every other command stays a plain console program.
    bool drawing = false;
    for (int i = 1; i < argc; ++i) drawing = drawing || qstrcmp(argv[i], "report") == 0;
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = drawing ? std::make_unique<QGuiApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int code = runCli(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}
