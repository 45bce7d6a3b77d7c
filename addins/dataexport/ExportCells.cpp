#include "ExportCells.h"

#include <cmath>
#include <optional>

#include "ExportTexts.h"
#include "FStr.h"
#include "NumberText.h"

namespace {

QString text(int number, int language) { return FStr(exportTexts(), language, number); }

QString withUnit(int number, const char* unit, int language) {
    return text(number, language) + QLatin1Char(' ') + QLatin1String(unit);
}

const QChar kDegree(0xB0);

// A whole-text number with the point as separator, as the instrument writes them.
bool pointNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && !text.trimmed().isEmpty();
}

// The same for a workbook cell: no group separators, and only what a spreadsheet can hold.
std::optional<double> pointNumberOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

ExportCell rl15m(const QString& text, const QLocale& locale) {
    double value = 0;
    if (!pointNumber(text, value)) return {};
    return measuredCell(value, locale);
}

QChar oppositeHemisphere(QChar letter) {
    switch (letter.unicode()) {
        case 'N':
            return QLatin1Char('S');
        case 'S':
            return QLatin1Char('N');
        case 'O':  // Ost, as German instruments write east
        case 'E':
            return QLatin1Char('W');
        case 'W':
            return QLatin1Char('E');
        default:
            return {};
    }
}

// "O-008.5}" is 8.5 degrees west, as the waypoint files read it too: the letter turns instead of the sign
// being dropped. Without a letter to turn, the "-" stays so the position keeps its side.
QString coordinateText(QString s) {
    s.replace(QLatin1Char('}'), kDegree);
    s.remove(QLatin1Char('+'));
    if (!s.contains(QLatin1Char('-'))) return s;
    qsizetype first = 0;
    while (first < s.size() && s[first] == QLatin1Char(' ')) ++first;
    const QChar opposite = first < s.size() ? oppositeHemisphere(s[first]) : QChar();
    if (opposite.isNull()) return s;
    s[first] = opposite;
    return s.remove(QLatin1Char('-'));
}

}  // namespace

QString dateCell(const QDateTime& when, const QLocale& locale) {
    QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0)) return date;
    // The long time format, without the time zone some locales append to it.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return date + QLatin1Char(' ') + locale.toString(when.time(), format.trimmed());
}

QString numberCell(double value, const QLocale& locale) {
    if (!(value >= 0)) return {};
    QString s = QString::number(value, 'G', 7);
    if (s.contains(QLatin1Char('E'))) {
        // Exponents keep two digits at least: 1E-05.
        const qsizetype e = s.indexOf(QLatin1Char('E'));
        QString exponent = s.mid(e + 2);
        while (exponent.size() < 2) exponent.prepend(QLatin1Char('0'));
        s = s.left(e + 2) + exponent;
    }
    return s.replace(QLatin1Char('.'), locale.decimalPoint());
}

QString rl15mCell(const QString& text, const QLocale& locale) { return rl15m(text, locale).text; }

ExportCell measuredCell(double value, const QLocale& locale) {
    ExportCell cell{numberCell(value, locale), std::nullopt};
    // The number is the one the text shows (seven digits), as a spreadsheet reading that text would store it.
    if (!cell.text.isEmpty()) cell.number = pointNumberOf(numberCell(value, QLocale::c()));
    return cell;
}

ExportCell pointCell(const QString& text) { return {text, pointNumberOf(text)}; }

QString coordinatesCell(const QString& latitude, const QString& longitude) {
    return coordinateText(latitude) + QLatin1String("   ") + coordinateText(longitude);
}

QString temperatureCell(const QString& celsiusText, bool celsius) {
    if (celsius || celsiusText.isEmpty()) return celsiusText;
    const double value = leadingNumber(celsiusText);
    // Far beyond any thermometer the steps below would overflow; such a number is converted plainly.
    if (!(std::fabs(value) < 1e15)) return QString::number(std::nearbyint(value * 1.8 + 32), 'f', 0);
    // Hundredths as integers keep 2.5 °C → 36.5 °F exactly on the half that rounds to even.
    const long long hundredths = std::llround(value * 100.0);
    const long long thousandths = hundredths * 18 + 32000;
    long long whole = thousandths / 1000;
    long long rest = thousandths % 1000;
    if (rest < 0) {
        rest += 1000;
        --whole;
    }
    if (rest > 500 || (rest == 500 && (whole % 2 != 0))) ++whole;
    return QString::number(whole);
}

QString colourCell(const QString& field, int language) {
    const QString stripped = field.trimmed();
    bool ok = false;
    const double value = stripped.toDouble(&ok);
    if (!ok || stripped.isEmpty())
        throw ExportFieldError(QStringLiteral("Type mismatch: colour \"%1\"").arg(field));
    const double code = std::nearbyint(value);
    if (code == 0) return {};
    if (code >= 1 && code <= 5) return text(600 + static_cast<int>(code), language);
    return field;
}

QStringList headings(ColumnSet set, bool with15m, const CellRules& rules) {
    const int l = rules.language;
    QStringList h{text(501, l), text(502, l)};
    if (set == ColumnSet::B) {
        h << withUnit(524, "(mcd/lx)", l) << text(523, l) << text(525, l);
    } else {
        h << withUnit(503, "(mcd/m2/lx)", l) << withUnit(504, "(mcd/m2/lx)", l);
        if (with15m) h << text(521, l);
    }
    for (int n = 505; n <= 515; ++n) h << text(n, l);
    h << text(518, l) << text(519, l) + QLatin1Char(' ') + text(rules.celsius ? 348 : 349, l) << text(520, l)
      << text(516, l) << text(517, l);
    return h;
}

ExportRow recordCells(ColumnSet set, bool with15m, int position, const DatabaseRecord& r,
                      const QString& device, const QString& serial, const CellRules& rules) {
    const auto text = [](const QString& t) { return ExportCell{t, std::nullopt}; };
    ExportRow c{pointCell(QString::number(position)), text(dateCell(r.DateTime, rules.locale))};
    QString standard = r.Standard;
    if (set == ColumnSet::B) {
        c << measuredCell(r.RL, rules.locale) << pointCell(colourCell(r.Color, rules.language))
          << pointCell(r.Angle + kDegree);
        standard += QLatin1Char(' ') + colourCell(r.CalibColor, rules.language);
    } else {
        c << measuredCell(r.Qd, rules.locale) << measuredCell(r.RL, rules.locale);
        if (with15m) c << rl15m(r.RL15m, rules.locale);
    }
    c << pointCell(QString::number(r.AverageCounter));
    for (const QString* field :
         {&r.Location, &r.Street, &r.Remark, &r.Operator, &r.km, &r.Section, &r.Line, &r.Direction, &r.Typ})
        c << pointCell(*field);
    // The instrument writes temperatures with a point whatever the PC's regional settings.
    c << pointCell(standard) << pointCell(coordinatesCell(r.GPSB, r.GPSL))
      << pointCell(temperatureCell(r.tempC, rules.celsius)) << pointCell(r.rH) << pointCell(device)
      << pointCell(serial);
    return c;
}
