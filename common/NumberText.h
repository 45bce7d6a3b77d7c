#pragma once

#include <QString>

// Reads the leading decimal number of a text ("2.03", " 1.12 13.05.02", "2.0abc"), with the point as
// decimal separator whatever the system's locale; a text without a leading number reads as 0.
double leadingNumber(const QString& text);
