#include "FileBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "ErrorNumbers.h"
#include "WizardRules.h"

namespace LumoraDataExport {

namespace {

bool hasSeparatorAtEnd(const QString& name) {
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// Characters no file name may hold on any of the systems the files are taken to.
bool validFilePart(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    for (const QChar c : part) {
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
    if (name.isEmpty() || hasSeparatorAtEnd(name) || !QDir::isAbsolutePath(name)) return Check::Invalid;
    const QFileInfo file(name);
    if (!validFilePart(file.fileName())) return Check::Invalid;
    if (file.isDir()) return Check::Invalid;
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) return Check::MissingFolder;
    if (!folder.isDir()) return Check::Invalid;
    if (file.exists()) return Check::Exists;
    return Check::Valid;
}

QString FileBrowser::dialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype bracket = description.lastIndexOf(QLatin1String(" ("));
        if (bracket > 0) description.truncate(bracket);
        QString patterns = parts[i + 1];
        // "*.*" means every file here; on systems where names need no point it would miss some.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"))
            .replace(QLatin1Char(';'), QLatin1Char(' '));
        result << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return result.join(QLatin1String(";;"));
}

FileBrowser::FileBrowser(QWidget* parent) : QWidget(parent) {
    mEdit = new QLineEdit(this);
    mEdit->setObjectName(QStringLiteral("txtFileName"));
    mButton = new QPushButton(this);
    mButton->setObjectName(QStringLiteral("cmdBrowse"));
    mButton->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mEdit, 1);
    layout->addWidget(mButton);
    setFocusProxy(mEdit);
    setFocusPolicy(Qt::StrongFocus);
    connect(mEdit, &QLineEdit::textChanged, this, &FileBrowser::FileNameChanged);
    connect(mButton, &QPushButton::clicked, this, &FileBrowser::browse);
    connect(qApp, &QApplication::focusChanged, this, &FileBrowser::focusMoved);
    chooseFile = [](QWidget* parent, const QString& title, const QString& initial, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, initial, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
}

QString FileBrowser::ButtonCaption() const { return mButton->text(); }

void FileBrowser::setButtonCaption(const QString& caption) {
    mButton->setText(caption);
    mButton->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1String("...")));
}

QString FileBrowser::FileName() const { return mEdit->text(); }

void FileBrowser::setFileName(const QString& fileName) { mEdit->setText(fileName); }

QString FileBrowser::ChangeExtension(const QString& fileName) const {
    return WizardRules::changeExtension(fileName, mDefaultExtension);
}

QString FileBrowser::AddSeparator(const QString& folder) {
    if (folder.isEmpty() || hasSeparatorAtEnd(folder)) return folder;
    return folder + QLatin1Char('/');
}

bool FileBrowser::ValidateFileName() {
    const QString name = FileName().trimmed();
    switch (check(name)) {
        case Check::Invalid:
            if (!name.isEmpty() && !QDir::isAbsolutePath(name))
                emit InvalidPath();
            else
                emit InvalidFileName();
            return false;
        case Check::MissingFolder: {
            const QString folder = QFileInfo(name).absolutePath();
            bool create = false;
            emit CreateFolderQuery(QDir::toNativeSeparators(folder), create);
            if (!create) return false;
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
            return overwrite;
        }
        case Check::Valid:
            return true;
    }
    return false;
}

void FileBrowser::browse() {
    const QString initial = mInitialSelection.isEmpty() ? FileName() : mInitialSelection;
    const QString chosen =
        chooseFile ? chooseFile(this, mDialogTitle, initial, dialogFilter(mFilter)) : QString();
    if (chosen.isEmpty()) return;
    setFileName(QDir::toNativeSeparators(chosen));
    mEdit->setFocus();
}

void FileBrowser::focusMoved(QWidget* old, QWidget* now) {
    const bool wasInside = old && isAncestorOf(old);
    const bool isInside = now && isAncestorOf(now);
    if (isInside && !wasInside) emit GotFocus();
    if (wasInside && !isInside) emit LostFocus();
}

}  // namespace LumoraDataExport
