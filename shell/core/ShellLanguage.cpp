/*
 * Holds the language base in one file-local variable. MessageLanguage falls back to LNG_ENGLISH
 * while that variable is zero.
 */
#include "ShellLanguage.h"

#include "Language.h"

namespace {
qint32 gLanguage = 0;
}

void SetLanguage(qint32 languageBase) { gLanguage = languageBase; }

qint32 GetLanguage() { return gLanguage; }

qint32 MessageLanguage() { return gLanguage != 0 ? gLanguage : LNG_ENGLISH; }
