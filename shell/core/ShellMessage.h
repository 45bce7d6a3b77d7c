#pragma once

#include <QString>
#include <QStringList>

// The icon of a modal message.
enum class MessageIcon { Critical, Exclamation, Information };

// The buttons of a modal message.
enum class MessageButtons { Ok, OkCancel, YesNo };

// A modal message of the shell as data: text and title by number, icon, buttons and the arguments
// for the text's placeholders. Whoever presents it loads the texts in the language of that moment.
struct ShellMessage {
    int text = 0;
    int title = 0;
    MessageIcon icon = MessageIcon::Exclamation;
    MessageButtons buttons = MessageButtons::Ok;
    QStringList args;

    // The finished text and title from the shell's table.
    QString Text(qint32 language) const;
    QString Title(qint32 language) const;

    bool operator==(const ShellMessage&) const = default;
};
