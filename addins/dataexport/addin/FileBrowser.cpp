/*
 * A file-name field for the export target. check classifies a typed name against the file system
 * without changing anything. ValidateFileName turns that result into signals that ask the holder
 * to create a folder or allow an overwrite, or report a bad name. browse fills the field from a
 * save dialog reached through the replaceable chooseFile function.
 */
#include "FileBrowser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "AddInSettings.h"
#include "ErrorNumbers.h"
#include "WizardRules.h"

namespace LumoraDataExport {

namespace {

// Characters no file name may hold on any of the systems the files are taken to.
bool validFilePart(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    for (const QChar c : part) {
        // Control characters and < > " | ? * are refused on every system; the colon is refused
        // only on Windows.
        if (c.unicode() < 0x20 || QStringLiteral("<>\"|?*").contains(c)) return false;
#ifdef Q_OS_WIN
        if (c == QLatin1Char(':')) return false;
#endif
    }
    return true;
}

}  // namespace

FileBrowser::Check FileBrowser::check(const QString& fileName) {
    const QString name = fileName.trimmed();
    // The name is trimmed first. A relative name such as out.txt is refused before the file system
    // is consulted.
    if (name.isEmpty() || AddInSettings::endsWithSeparator(name) || !QDir::isAbsolutePath(name))
        return Check::Invalid;
    const QFileInfo file(name);
    if (!validFilePart(file.fileName())) return Check::Invalid;
    if (file.isDir()) return Check::Invalid;
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) return Check::MissingFolder;
    // A parent that exists but is a file cannot hold the new file.
    if (!folder.isDir()) return Check::Invalid;
    if (file.exists()) return Check::Exists;
    return Check::Valid;
}

FileBrowser::FileBrowser(QWidget* parent) : FileNameField(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // DontConfirmOverwrite leaves the overwrite question to ValidateFileName's OverwriteQuery, so
    // it is not asked twice.
    chooseFile = [](QWidget* parent, const QString& title, const QString& initial, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, initial, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
}

QString FileBrowser::FileName() const { return mEdit->text(); }

void FileBrowser::setFileName(const QString& fileName) { mEdit->setText(fileName); }

QString FileBrowser::ChangeExtension(const QString& fileName) const {
    return WizardRules::changeExtension(fileName, DefaultExtension());
}

QString FileBrowser::AddSeparator(const QString& folder) {
    if (folder.isEmpty() || AddInSettings::endsWithSeparator(folder)) return folder;
    return folder + QLatin1Char('/');
}

bool FileBrowser::ValidateFileName() {
    const QString name = FileName().trimmed();
    switch (check(name)) {
        case Check::Invalid:
            // Invalid covers several cases. Only a non-empty relative name is reported as a bad
            // path; everything else is reported as a bad file name.
            if (!name.isEmpty() && !QDir::isAbsolutePath(name))
                emit InvalidPath();
            else
                emit InvalidFileName();
            return false;
        case Check::MissingFolder: {
            const QString folder = QFileInfo(name).absolutePath();
            bool create = false;
            // Receivers answer through the reference; if none sets it, create stays false and the
            // name is rejected.
            emit CreateFolderQuery(QDir::toNativeSeparators(folder), create);
            if (!create) return false;
            // mkpath makes every missing level, so for /data/a/b/out.txt with neither a nor b
            // present, both are created.
            if (!QDir().mkpath(folder)) {
                emit Error(
                    QDir::toNativeSeparators(folder), kFileError,
                    QStringLiteral("Path/File access error: %1").arg(QDir::toNativeSeparators(folder)));
                return false;
            }
            return true;
        }
        case Check::Exists: {
            bool overwrite = false;
            emit OverwriteQuery(QDir::toNativeSeparators(name), overwrite);
            // As with the folder, overwriting is refused unless a receiver sets the flag.
            return overwrite;
        }
        case Check::Valid:
            return true;
    }
    return false;
}

void FileBrowser::browse() {
    // A set initial selection takes precedence over the typed name as the dialog's starting point.
    const QString initial = mInitialSelection.isEmpty() ? FileName() : mInitialSelection;
    const QString chosen =
        chooseFile ? chooseFile(this, DialogTitle(), initial, dialogFilter(Filter())) : QString();
    // An empty result, from a cancelled dialog or a missing chooseFile, leaves the field
    // untouched.
    if (chosen.isEmpty()) return;
    setFileName(QDir::toNativeSeparators(chosen));
    mEdit->setFocus();
}

}  // namespace LumoraDataExport
