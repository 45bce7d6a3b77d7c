#pragma once

#include "TextTable.h"

namespace LumoraFirmwareUpdate {

// The firmware update add-in's texts in German, English, French and Italian.
const TextTable& flashTexts();

}  // namespace LumoraFirmwareUpdate
