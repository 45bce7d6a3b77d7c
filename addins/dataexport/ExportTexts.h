#pragma once

#include "TextTable.h"

// The data export's texts in German, English, French and Italian.
const TextTable& exportTexts();
