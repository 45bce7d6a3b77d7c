#include "UpdateAnswer.h"

#include <QString>
#include <QStringDecoder>

namespace {

// The reply as text: UTF-8 when it is valid UTF-8, otherwise one character per byte.
QString replyText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

// The number the first two characters start with, after blanks; 0 when they start with none.
int leadingNumber(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() &&
           (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t') || text[at] == QLatin1Char('\n')))
        ++at;
    int sign = 1;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
        if (text[at] == QLatin1Char('-')) sign = -1;
        ++at;
    }
    int value = 0;
    while (at < text.size() && text[at].isDigit()) value = value * 10 + text[at++].digitValue();
    return sign * value;
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

// The text after the first "=" behind `key` (capitals ignored), up to the end of its line.
QString keyValue(const QString& text, const QString& key) {
    const qsizetype found = text.indexOf(key, 0, Qt::CaseInsensitive);
    if (found < 0) return {};
    const qsizetype equals = text.indexOf(QLatin1Char('='), found + key.size());
    if (equals < 0) return {};
    qsizetype end = equals + 1;
    while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    return trimBlanks(text.mid(equals + 1, end - equals - 1));
}

}  // namespace

UpdateAnswer readUpdateAnswer(const QByteArray& reply) {
    UpdateAnswer answer;
    const QString text = replyText(reply);
    answer.code = leadingNumber(text.left(2));
    if (answer.code != 0) return answer;
    const qsizetype section = text.indexOf(QLatin1String("Firmware"), 0, Qt::CaseInsensitive);
    if (section >= 0) {
        const QString rest = text.mid(section + 8);
        answer.info.Title = keyValue(rest, QStringLiteral("Title"));
        answer.info.Version = keyValue(rest, QStringLiteral("Version"));
        answer.info.Description = keyValue(rest, QStringLiteral("Description"));
        answer.info.FileName = keyValue(rest, QStringLiteral("FileName"));
    }
    return answer;
}
