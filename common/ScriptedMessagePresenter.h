#pragma once

#include <QList>

#include "MessagePresenter.h"

// A presenter for tests: writes down every message and answers from a script, in order. Once the script
// is used up, or when it holds an answer the message does not offer, the message is answered as if closed
// without a button, and the slip is counted, so a test can tell an unexpected message.
class ScriptedMessagePresenter final : public MessagePresenter {
public:
    explicit ScriptedMessagePresenter(QList<MessageAnswer> script = {}) : mScript(std::move(script)) {}

    MessageAnswer show(const Message& message) override;

    QList<Message> shown;
    int unscripted = 0;  // messages answered without a fitting scripted answer

private:
    QList<MessageAnswer> mScript;
};
