/*
 * Words a stored message only when it is presented, looking its text and title numbers up in the
 * shell table. The title takes no arguments.
 */
#include "ShellMessage.h"

#include "FStr.h"
#include "ShellTexts.h"

QString ShellMessage::Text(qint32 language) const { return FStrList(shellTexts(), language, text, args); }

QString ShellMessage::Title(qint32 language) const { return FStrList(shellTexts(), language, title, {}); }

Message ShellMessage::Presented(qint32 language) const {
    return Message{text, Text(language), Title(language), icon, buttons};
}
