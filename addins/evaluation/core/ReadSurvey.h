#pragma once

#include <functional>

#include "Survey.h"

class CDriver;

// Reads the opened instrument's identity and every record. False when an exchange failed (the driver has
// reported it; `survey` then holds what was read). `progress` is told of each record; returning false stops.
bool readSurvey(CDriver& driver, Survey& survey,
                const std::function<bool(int done, int count)>& progress = {});
