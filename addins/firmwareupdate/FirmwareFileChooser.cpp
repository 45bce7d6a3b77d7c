/*
 * A file name field for firmware files that turns what was typed into a full name. A relative name
 * is taken from the chooser's folder, and the browse button opens a file dialog starting at the
 * current file or that folder. The dialog can be replaced through chooseFile.
 */
#include "FirmwareFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace LumoraFirmwareUpdate {

FirmwareFileChooser::FirmwareFileChooser(QWidget* parent) : FileNameField(parent) {
    // The standard open-file dialog is the default; an environment may put its own chooser in its
    // place.
    chooseFile = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
}

QString FirmwareFileChooser::text() const { return mEdit->text(); }

void FirmwareFileChooser::setFileName(const QString& fileName) {
    mEdit->setText(QDir::toNativeSeparators(fileName));
}

QString FirmwareFileChooser::FileName() const {
    // Blanks around the name are dropped and native separators turned into slashes before the name
    // is judged.
    const QString typed = QDir::fromNativeSeparators(mEdit->text().trimmed());
    if (typed.isEmpty()) return {};
    // With no folder set, a relative name is resolved against the process's current directory.
    if (QDir::isAbsolutePath(typed) || mFolder.isEmpty()) return QFileInfo(typed).absoluteFilePath();
    return QFileInfo(QDir(mFolder), typed).absoluteFilePath();
}

QString FirmwareFileChooser::ShortName() const { return QFileInfo(FileName()).fileName(); }

QString FirmwareFileChooser::CurrentFolder() const {
    const QString name = FileName();
    // With nothing typed, the chooser's own folder stands in.
    return name.isEmpty() ? mFolder : QFileInfo(name).absolutePath();
}

bool FirmwareFileChooser::isUsable() const {
    const QString name = FileName();
    return !name.isEmpty() && QFileInfo(name).isFile();
}

void FirmwareFileChooser::browse() {
    // The dialog opens on the current file only when it exists, else in the folder.
    const QString start = isUsable() ? FileName() : mFolder;
    const QString chosen =
        chooseFile ? chooseFile(window(), DialogTitle(), start, dialogFilter(Filter())) : QString();
    if (chosen.isEmpty()) return;
    QString name = chosen;
    // The default extension is added only to a name with no suffix that does not exist as typed,
    // so an existing extensionless file keeps its name.
    if (QFileInfo(name).suffix().isEmpty() && !DefaultExtension().isEmpty() && !QFileInfo(name).exists())
        name += DefaultExtension();
    setFileName(name);
    mEdit->setFocus();
}

}  // namespace LumoraFirmwareUpdate
