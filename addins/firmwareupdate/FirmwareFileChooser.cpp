#include "FirmwareFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace LumoraFirmwareUpdate {

FirmwareFileChooser::FirmwareFileChooser(QWidget* parent)
    : QWidget(parent), mEdit(new QLineEdit(this)), mButton(new QPushButton(this)) {
    mEdit->setObjectName(QStringLiteral("txtFileName"));
    mButton->setObjectName(QStringLiteral("cmdBrowse"));
    mButton->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mEdit, 1);
    layout->addWidget(mButton);
    setFocusProxy(mEdit);
    connect(mEdit, &QLineEdit::textChanged, this, &FirmwareFileChooser::FileNameChanged);
    connect(mButton, &QPushButton::clicked, this, &FirmwareFileChooser::browse);
    connect(qApp, &QApplication::focusChanged, this, &FirmwareFileChooser::focusMoved);
    chooseFile = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
}

QString FirmwareFileChooser::dialogFilter(const QString& filter) {
    // Pairs of description and patterns; the description already names the patterns.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts[i];
        const qsizetype open = description.indexOf(QLatin1Char('('));
        if (open >= 0) description = description.left(open).trimmed();
        entries << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

void FirmwareFileChooser::setButtonCaption(const QString& caption) { mButton->setText(caption); }

QString FirmwareFileChooser::text() const { return mEdit->text(); }

void FirmwareFileChooser::setFileName(const QString& fileName) {
    mEdit->setText(QDir::toNativeSeparators(fileName));
}

QString FirmwareFileChooser::FileName() const {
    const QString typed = QDir::fromNativeSeparators(mEdit->text().trimmed());
    if (typed.isEmpty()) return {};
    if (QDir::isAbsolutePath(typed) || mFolder.isEmpty()) return QFileInfo(typed).absoluteFilePath();
    return QFileInfo(QDir(mFolder), typed).absoluteFilePath();
}

QString FirmwareFileChooser::ShortName() const { return QFileInfo(FileName()).fileName(); }

QString FirmwareFileChooser::CurrentFolder() const {
    const QString name = FileName();
    return name.isEmpty() ? mFolder : QFileInfo(name).absolutePath();
}

bool FirmwareFileChooser::isUsable() const {
    const QString name = FileName();
    return !name.isEmpty() && QFileInfo(name).isFile();
}

void FirmwareFileChooser::browse() {
    const QString start = isUsable() ? FileName() : mFolder;
    const QString chosen =
        chooseFile ? chooseFile(window(), mDialogTitle, start, dialogFilter(mFilter)) : QString();
    if (chosen.isEmpty()) return;
    QString name = chosen;
    if (QFileInfo(name).suffix().isEmpty() && !mDefaultExtension.isEmpty() && !QFileInfo(name).exists())
        name += mDefaultExtension;
    setFileName(name);
    mEdit->setFocus();
}

void FirmwareFileChooser::focusMoved(QWidget* old, QWidget* now) {
    const bool had = old && (old == this || isAncestorOf(old));
    const bool has = now && (now == this || isAncestorOf(now));
    if (has && !had) emit GotFocus();
    if (had && !has) emit LostFocus();
}

}  // namespace LumoraFirmwareUpdate
