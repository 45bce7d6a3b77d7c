#include "ShellLanguage.h"

namespace {
qint32 gLanguage = 0;
}

void SetLanguage(qint32 languageBase) { gLanguage = languageBase; }

qint32 GetLanguage() { return gLanguage; }
