/*
 * Shows a Message as a modal QMessageBox. The button set and the icon are translated into Qt's,
 * the escape button is set from escapeAnswer, and the button Qt returns is turned back into a
 * MessageAnswer. A returned button that the message did not offer falls back to the escape answer,
 * so show returns only answers the message offers.
 */
#include "QtMessagePresenter.h"

QMessageBox::StandardButton standardButton(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok:
            return QMessageBox::Ok;
        case MessageAnswer::Cancel:
            return QMessageBox::Cancel;
        case MessageAnswer::Yes:
            return QMessageBox::Yes;
        case MessageAnswer::No:
            return QMessageBox::No;
        case MessageAnswer::Retry:
            return QMessageBox::Retry;
        case MessageAnswer::Abort:
            return QMessageBox::Abort;
        case MessageAnswer::Ignore:
            return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons standardButtons(MessageButtons buttons) {
    QMessageBox::StandardButtons result;
    // Each answer the set offers adds its Qt button; OkCancel becomes Ok | Cancel.
    for (MessageAnswer a : {MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Yes, MessageAnswer::No,
                            MessageAnswer::Retry, MessageAnswer::Abort, MessageAnswer::Ignore})
        if (offers(buttons, a)) result |= standardButton(a);
    return result;
}

QMessageBox::Icon messageBoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer answerOf(QMessageBox::StandardButton button, MessageButtons buttons) {
    for (MessageAnswer a : {MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Yes, MessageAnswer::No,
                            MessageAnswer::Retry, MessageAnswer::Abort, MessageAnswer::Ignore})
        if (standardButton(a) == button && offers(buttons, a)) return a;
    return escapeAnswer(buttons);
}

std::unique_ptr<QMessageBox> messageBoxFor(const Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(messageBoxIcon(message.icon), message.title, message.text,
                                             standardButtons(message.buttons), parent);
    // With the escape button set, Escape and the title bar's close return the same answer that
    // escapeAnswer gives.
    box->setEscapeButton(standardButton(escapeAnswer(message.buttons)));
    return box;
}

MessageAnswer QtMessagePresenter::show(const Message& message) {
    const std::unique_ptr<QMessageBox> box = messageBoxFor(message, mParent);
    // exec returns the pressed standard button as an int, hence the cast.
    return answerOf(static_cast<QMessageBox::StandardButton>(box->exec()), message.buttons);
}
