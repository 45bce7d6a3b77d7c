#pragma once

#include <QMessageBox>
#include <memory>

#include "MessagePresenter.h"

// The message box for a button set, icon and answer.
QMessageBox::StandardButtons standardButtons(MessageButtons buttons);
QMessageBox::StandardButton standardButton(MessageAnswer answer);
QMessageBox::Icon messageBoxIcon(MessageIcon icon);
// The answer of a pressed button; a box closed without one gives the set's escape answer.
MessageAnswer answerOf(QMessageBox::StandardButton button, MessageButtons buttons);
// The box for a message, ready to be shown; its escape button is the set's escape answer.
std::unique_ptr<QMessageBox> messageBoxFor(const Message& message, QWidget* parent = nullptr);

// Shows each message in a modal QMessageBox over `parent`.
class QtMessagePresenter final : public MessagePresenter {
public:
    explicit QtMessagePresenter(QWidget* parent = nullptr) : mParent(parent) {}
    MessageAnswer show(const Message& message) override;

private:
    QWidget* mParent;
};
