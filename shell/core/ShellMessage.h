#pragma once

#include <QString>
#include <QStringList>

#include "MessagePresenter.h"

// A modal message of the shell as data: text and title by number, icon, buttons and the arguments
// for the text's placeholders. Whoever presents it loads the texts in the language of that moment.
struct ShellMessage {
    int text = 0;
    int title = 0;
    MessageIcon icon = MessageIcon::Warning;
    MessageButtons buttons = MessageButtons::Ok;
    QStringList args;

    // The finished text and title from the shell's table.
    QString Text(qint32 language) const;
    QString Title(qint32 language) const;
    // The message as a presenter shows it, worded in `language`.
    Message Presented(qint32 language) const;

    bool operator==(const ShellMessage&) const = default;
};
