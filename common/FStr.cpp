/*
 * Turns a text number or a literal string into a finished message for FStr. The text is taken from
 * the table, its escapes are expanded in a fixed order and the bracketed placeholders are filled.
 * Each failure is thrown as an FStrFailure inside FStrList and caught there, so the caller gets a
 * string in every case.
 */
#include "FStr.h"

namespace {

struct FStrFailure {
    int number;
    QString description;
};

// Leading-digit value of a short field, as the escapes read their digits.
int leadingValue(const QString& digits, int base) {
    int value = 0;
    for (QChar c : digits) {
        // A non-ASCII digit or a letter beyond the base ends the value: in base 10, "6x9" reads as
        // 6, and a field with no digit reads as 0.
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                      : (base == 16 && c.toLower() >= 'a' && c.toLower() <= 'f')
                          ? c.toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0 || d >= base) break;
        value = value * base + d;
    }
    return value;
}

QChar characterOf(int code) {
    // A value above 255 turns the whole message into the error text; three decimal digits reach
    // 999, so "\d300" fails.
    if (code < 0 || code > 255) throw FStrFailure{5, QStringLiteral("Invalid procedure call or argument")};
    return QChar(code);
}

// Replaces each "\<marker>" plus `width` following characters by the character they encode.
void expandCodes(QString& text, QChar marker, int width, int base) {
    const QString escape = QString(QLatin1Char('\\')) + marker;
    // The search restarts from the beginning after each replacement, so a backslash produced by an
    // escape can begin a new escape together with the text after it.
    for (qsizetype at = text.indexOf(escape); at >= 0; at = text.indexOf(escape)) {
        const QString digits = text.mid(at + 2, width);
        text.replace(at, 2 + digits.size(), characterOf(leadingValue(digits, base)));
    }
}

}  // namespace

QString FStrList(const TextTable& table, int languageBase, const QVariant& message, const QStringList& args) {
    try {
        QString text;
        if (message.typeId() == QMetaType::QString) {
            text = message.toString();
        } else {
            bool ok = false;
            const int number = message.toInt(&ok);
            if (!ok) throw FStrFailure{13, QStringLiteral("Type mismatch")};
            const int key = languageBase + number;
            const auto found = table.lookup(key);
            if (!found)
                throw FStrFailure{326, QStringLiteral("Resource with identifier '%1' not found").arg(key)};
            text = *found;
        }
        // Escapes are expanded before the arguments go in, so a backslash sequence inside an
        // argument stays as written.
        text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
        text.replace(QLatin1String("\\t"), QLatin1String("\t"));
        expandCodes(text, QLatin1Char('d'), 3, 10);
        expandCodes(text, QLatin1Char('h'), 2, 16);
        for (int i = 0; i < args.size(); ++i)
            text.replace(QLatin1Char('[') + QString::number(i + 1) + QLatin1Char(']'), args.at(i));
        return text;
    } catch (const FStrFailure& f) {
        return QStringLiteral("[FStr Error %1: %2]").arg(f.number).arg(f.description);
    }
}
