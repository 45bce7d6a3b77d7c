/*
 * Holds the rules every presenter shares: which answers a button set offers, and which answer a
 * message gets when it is closed without a button.
 */
#include "MessagePresenter.h"

MessagePresenter::~MessagePresenter() = default;

bool offers(MessageButtons buttons, MessageAnswer answer) {
    using A = MessageAnswer;
    switch (buttons) {
        case MessageButtons::Ok:
            return answer == A::Ok;
        case MessageButtons::OkCancel:
            return answer == A::Ok || answer == A::Cancel;
        case MessageButtons::YesNo:
            return answer == A::Yes || answer == A::No;
        case MessageButtons::YesNoCancel:
            return answer == A::Yes || answer == A::No || answer == A::Cancel;
        case MessageButtons::RetryCancel:
            return answer == A::Retry || answer == A::Cancel;
        case MessageButtons::AbortRetryIgnore:
            return answer == A::Abort || answer == A::Retry || answer == A::Ignore;
    }
    return false;
}

MessageAnswer escapeAnswer(MessageButtons buttons) {
    // The order sets the preference: YesNoCancel yields Cancel, YesNo yields No, AbortRetryIgnore
    // yields Abort, and Ok alone falls through to Ok.
    for (MessageAnswer a : {MessageAnswer::Cancel, MessageAnswer::No, MessageAnswer::Abort})
        if (offers(buttons, a)) return a;
    return MessageAnswer::Ok;
}
