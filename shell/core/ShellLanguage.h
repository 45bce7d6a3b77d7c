#pragma once

#include <QtGlobal>

// The shell's current language base, one for the whole program: every shell text is loaded with it,
// and the driver and each add-in get it as their language. Zero until the start-up sets it.
void SetLanguage(qint32 languageBase);
qint32 GetLanguage();

// The language for a message that may come before any language is set (the configuration that holds
// the language could not be loaded): the current one, or English while there is none.
qint32 MessageLanguage();
