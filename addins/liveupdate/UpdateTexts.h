#pragma once

#include "TextTable.h"
#include "lumoraupdate_export.h"

// The update client's messages in German, English, French and Italian.
LUMORAUPDATE_EXPORT const TextTable& updateTexts();
