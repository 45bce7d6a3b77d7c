#pragma once

#include <QtGlobal>

// Error numbers the modules report for failures that carry none of their own; callers and stored logs
// know them by these values.
constexpr qint32 kInternalError = 51;
constexpr qint32 kFileError = 75;  // path or file access error
