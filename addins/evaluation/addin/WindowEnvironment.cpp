/*
 * Builds the environment the evaluation window uses outside tests. It provides a save dialog and
 * an open dialog parented to the active modal window, the wall clock, and the documents folder
 * where files are first proposed. presenter stays null, so the window falls back to its own
 * message box.
 */
#include "WindowEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace LumoraEvaluation {

WindowEnvironment systemEnvironment() {
    WindowEnvironment e;
    e.chooseReportFile = [](const QString& title, const QString& proposed, const QString& filter) {
        QFileDialog dialog(QApplication::activeModalWidget(), title, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The proposed name's extension: "pdf" for the report, "gpkg" for a GIS file.
        dialog.setDefaultSuffix(QFileInfo(proposed).suffix());
        dialog.selectFile(proposed);
        // A cancelled dialog, or one with no selected file, yields an empty string, which the
        // window treats as "no file".
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    e.chooseRuleFile = [](const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(QApplication::activeModalWidget(), title, folder, filter);
    };
    e.now = [] { return QDateTime::currentDateTime(); };
    e.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return e;
}

}  // namespace LumoraEvaluation
