/*
 * Finds the leading number by scanning blanks, a sign, digits and a point by hand, then converts
 * only that span.
 */
#include "NumberText.h"

double leadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    bool digits = false;
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') ++i, digits = true;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') ++i, digits = true;
    }
    // A sign or point with no digit, such as "-." or "abc", gives 0, while ".5" reads as 0.5
    // because digits after the point count.
    if (!digits) return 0.0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);  // QString::toDouble is C-locale
    return ok ? value : 0.0;
}
