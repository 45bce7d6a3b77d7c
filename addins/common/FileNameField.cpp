/*
 * Base for the file-name fields: a line edit and a browse button side by side, with the edit's
 * text changes passed on as FileNameChanged. Focus is followed through the application's
 * focusChanged signal, not through the edit's own events. Moving between the edit and the button
 * therefore emits nothing; only entering or leaving the whole field does. Subclasses supply
 * browse, and useChooser adapts a chooser that takes no parent widget.
 */
#include "FileNameField.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

QString FileNameField::dialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts are taken in description/patterns pairs, and a trailing description without patterns
    // is dropped. Example: "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*" gives "Excel Files
    // (*.xlsx);;All Files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype bracket = description.lastIndexOf(QLatin1String(" ("));
        // The pattern list the description already carries is cut off, so it is not shown twice; a
        // description that starts with " (" is kept whole.
        if (bracket > 0) description.truncate(bracket);
        QString patterns = parts[i + 1];
        // "*.*" means every file here; on systems where names need no point it would miss some.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"))
            .replace(QLatin1Char(';'), QLatin1Char(' '));
        result << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return result.join(QLatin1String(";;"));
}

FileNameField::FileNameField(QWidget* parent)
    : QWidget(parent), mEdit(new QLineEdit(this)), mButton(new QPushButton(this)) {
    mEdit->setObjectName(QStringLiteral("txtFileName"));
    mButton->setObjectName(QStringLiteral("cmdBrowse"));
    // Without autoDefault the button never becomes the dialog's default just by taking focus, so
    // Enter does not open the browser.
    mButton->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mEdit, 1);
    layout->addWidget(mButton);
    // Focus given to the field goes into the edit.
    setFocusProxy(mEdit);
    connect(mEdit, &QLineEdit::textChanged, this, &FileNameField::FileNameChanged);
    connect(mButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(qApp, &QApplication::focusChanged, this, &FileNameField::focusMoved);
}

QString FileNameField::ButtonCaption() const { return mButton->text(); }

void FileNameField::setButtonCaption(const QString& caption) {
    mButton->setText(caption);
    // "&Browse..." becomes the accessible name "Browse".
    mButton->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1String("...")));
}

void FileNameField::useChooser(
    const std::function<QString(const QString& title, const QString& start, const QString& filter)>& choose) {
    // An empty chooser leaves chooseFile as it was.
    if (!choose) return;
    chooseFile = [choose](QWidget*, const QString& title, const QString& start, const QString& filter) {
        return choose(title, start, filter);
    };
}

void FileNameField::focusMoved(QWidget* old, QWidget* now) {
    // isAncestorOf covers both the edit and the button, so focus is compared for the whole field
    // before and after the change.
    const bool had = old && (old == this || isAncestorOf(old));
    const bool has = now && (now == this || isAncestorOf(now));
    if (has && !had) emit GotFocus();
    if (had && !has) emit LostFocus();
}
