#pragma once

#include <QString>

#include "hrv2100_export.h"

// Appends one time-stamped line to a trace file, opening and closing it each time so the file is
// complete after every line. Failures are ignored: tracing never disturbs a transaction.
HRV2100_EXPORT void AppendTraceLine(const QString& fileName, const QString& line);
