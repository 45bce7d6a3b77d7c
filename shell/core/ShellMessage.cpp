#include "ShellMessage.h"

#include "FStr.h"
#include "ShellTexts.h"

QString ShellMessage::Text(qint32 language) const { return FStrList(shellTexts(), language, text, args); }

QString ShellMessage::Title(qint32 language) const { return FStrList(shellTexts(), language, title, {}); }
