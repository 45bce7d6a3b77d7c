#pragma once

#include "TextTable.h"

// The shell's own texts in German, English, French and Italian: window captions, commands, the
// connection and module messages. The command line shows the same connection messages from it.
const TextTable& shellTexts();
