/*
 * Reads the captions of a window's labels, buttons and group boxes, marks them with mnemonics as
 * one set and writes them back. Gives each label's buddy field the label's text without marks as
 * its accessible name. Widens a set of labels to the widest one's hint.
 */
#include "DialogSupport.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "Mnemonics.h"

namespace {

// Any other kind of widget gives an empty caption, so it still holds its place in the list passed
// on.
QString captionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) return frame->title();
    return {};
}

void setCaption(QWidget* widget, const QString& caption) {
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(caption);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(caption);
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) frame->setTitle(caption);
}

}  // namespace

void DialogSupport::AssignMnemonics(const QList<QWidget*>& captioned) {
    QStringList captions;
    for (QWidget* widget : captioned) captions << captionOf(widget);
    const QStringList marked = withMnemonics(captions);
    // Marked captions go back by position, which relies on withMnemonics giving one caption per
    // widget, in the same order.
    for (qsizetype i = 0; i < captioned.size(); ++i) setCaption(captioned.at(i), marked.at(i));
}

void DialogSupport::NameByBuddies(QWidget* window) {
    const auto labels = window->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->buddy()) label->buddy()->setAccessibleName(withoutMnemonic(label->text()));
    }
}

void DialogSupport::AlignLabels(const QList<QLabel*>& labels) {
    int width = 0;
    // Each label's minimum becomes the largest hint: labels of 60, 80 and 70 pixels all get at
    // least 80.
    for (QLabel* label : labels) width = qMax(width, label->sizeHint().width());
    for (QLabel* label : labels) label->setMinimumWidth(width);
}
