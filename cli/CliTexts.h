#pragma once

#include "TextTable.h"

// The command line's texts: the connection messages an operator sees in the shell, in four languages.
const TextTable& cliTexts();
