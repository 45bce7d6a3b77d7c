#pragma once

#include <QDateTime>
#include <QString>

#include "hrv2100_export.h"

// Appends one time-stamped line to a trace file, opening and closing it each time so the file is
// complete after every line. A line that cannot be written whole is taken back out, so the file keeps only
// whole lines, and the failure is kept for the program to report; it never disturbs a transaction.
// False when the line was not written. The stamp is the caller's clock's time.
HRV2100_EXPORT bool AppendTraceLine(const QString& fileName, const QString& line, const QDateTime& stamp);
// The same, stamped with the real clock.
HRV2100_EXPORT bool AppendTraceLine(const QString& fileName, const QString& line);

// Describes the first trace line that could not be written since the last call, and forgets it; empty when
// every line was written.
HRV2100_EXPORT QString TakeTraceFailure();
