/*
 * Records each message, then uses up one scripted answer even when the message does not offer it.
 */
#include "ScriptedMessagePresenter.h"

MessageAnswer ScriptedMessagePresenter::show(const Message& message) {
    shown.append(message);
    if (!mScript.isEmpty()) {
        const MessageAnswer answer = mScript.takeFirst();
        if (offers(message.buttons, answer)) return answer;
    }
    ++unscripted;
    return escapeAnswer(message.buttons);
}
