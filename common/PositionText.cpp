/*
 * Turns the instrument's position texts into signed decimal degrees: signedCoordinateText strips
 * the decorations and folds the hemisphere letter into a sign, and coordinateDegrees parses and
 * bounds the result.
 */
#include "PositionText.h"

#include <QLocale>
#include <cmath>

namespace {

const QChar kDegree(0xB0);

bool isHemisphere(QChar c) { return QStringLiteral("NSEOW").contains(c); }

}  // namespace

QString signedCoordinateText(QString s) {
    s.remove(kDegree).remove(QLatin1Char(' ')).remove(QLatin1Char('+'));
    bool negative = false;
    if (!s.isEmpty() && isHemisphere(s.front())) {
        negative = s.front() == QLatin1Char('S') || s.front() == QLatin1Char('W');
        s.remove(0, 1);
    }
    if (s.contains(QLatin1Char('-'))) {
        // The minus reverses the sign the letter set, so "S-33.9" reads as 33.9 and "W7.4" as
        // -7.4.
        negative = !negative;
        s.remove(QLatin1Char('-'));
    }
    return negative ? QLatin1Char('-') + s : s;
}

std::optional<double> coordinateDegrees(const QString& text, double limit) {
    QString s = text;
    s.replace(QLatin1Char('}'), kDegree);
    // Degrees and minutes would need a reading of their own; they are not taken for decimal degrees.
    if (s.contains(QLatin1Char('\''))) return std::nullopt;
    s = signedCoordinateText(s);
    if (s.isEmpty()) return std::nullopt;
    bool ok = false;
    // The C locale keeps the point as the decimal separator, whatever the system locale is.
    const double value = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit) return std::nullopt;
    return value;
}
