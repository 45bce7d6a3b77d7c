#pragma once

#include <QtGlobal>

// The shell's current language base, one for the whole program: every shell text is loaded with it,
// and the driver and each add-in get it as their language. Zero until the start-up sets it.
void SetLanguage(qint32 languageBase);
qint32 GetLanguage();
