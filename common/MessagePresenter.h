#pragma once

#include <QString>

// The icon of a modal message.
enum class MessageIcon { None, Information, Question, Warning, Critical };
// The buttons a modal message offers.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// The button the operator pressed.
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// One modal message: the number of its text in the caller's table, the text as shown, title, icon, buttons.
struct Message {
    int number = 0;
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

// True when `buttons` include the button of `answer`.
bool offers(MessageButtons buttons, MessageAnswer answer);
// The answer of a message closed without a button (Escape, the title bar's close): Cancel where offered,
// else No, else Abort, else Ok.
MessageAnswer escapeAnswer(MessageButtons buttons);

// Every modal message of the programs goes through one of these, so the decisions behind the messages can
// be tested without a window.
class MessagePresenter {
public:
    virtual ~MessagePresenter();
    // Shows the message until the operator answers.
    virtual MessageAnswer show(const Message& message) = 0;
};
