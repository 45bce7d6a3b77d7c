#pragma once

#include "TextTable.h"
#include "hrv2100_export.h"

// The driver's own texts: German, English and French.
HRV2100_EXPORT const TextTable& driverTexts();
