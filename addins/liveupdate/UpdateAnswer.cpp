#include "UpdateAnswer.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace {

// The reply as text: UTF-8 when it is valid UTF-8, otherwise one character per byte.
QString replyText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

// Script pages often put blank lines or a CR LF before what they print (the decoder drops a byte-order mark).
qsizetype firstVisible(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t') ||
                                text[at] == QLatin1Char('\r') || text[at] == QLatin1Char('\n')))
        ++at;
    return at;
}

// The number the two characters start with; none when they hold no digit before anything else.
std::optional<int> leadingNumber(const QString& two) {
    qsizetype at = 0;
    int sign = 1;
    if (at < two.size() && (two[at] == QLatin1Char('-') || two[at] == QLatin1Char('+'))) {
        if (two[at] == QLatin1Char('-')) sign = -1;
        ++at;
    }
    if (at >= two.size() || !two[at].isDigit()) return std::nullopt;
    int value = 0;
    while (at < two.size() && two[at].isDigit()) value = value * 10 + two[at++].digitValue();
    return sign * value;
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

// The value of the first line that begins with `key` (capitals ignored, blanks allowed around it) and "=":
// the rest of that line, without surrounding blanks. None when no line names the key.
std::optional<QString> keyValue(const QString& section, const QString& key) {
    const QStringList lines = section.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        const QString start = trimBlanks(line);
        if (!start.startsWith(key, Qt::CaseInsensitive)) continue;
        const QString afterKey = trimBlanks(start.mid(key.size()));
        if (afterKey.startsWith(QLatin1Char('='))) return trimBlanks(afterKey.mid(1));
    }
    return std::nullopt;
}

// The start of the body as the message shows it: its first line, shortened.
QString opening(const QString& text) {
    QString line = text.left(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
    if (line.size() > 40) line = line.left(40) + QStringLiteral("...");
    for (QChar& c : line)
        if (!c.isPrint()) c = QLatin1Char('?');
    return line;
}

}  // namespace

UpdateAnswer readUpdateAnswer(const QByteArray& reply) {
    UpdateAnswer answer;
    const QString text = replyText(reply);
    const qsizetype start = firstVisible(text);
    const std::optional<int> code = leadingNumber(text.mid(start, 2));
    if (!code) {
        answer.problem =
            start == text.size()
                ? QStringLiteral("the reply is empty")
                : QStringLiteral("it begins \"%1\" instead of an answer code").arg(opening(text.mid(start)));
        return answer;
    }
    answer.code = *code;
    if (answer.code != 0) {
        answer.valid = true;
        return answer;
    }
    const qsizetype section = text.indexOf(QLatin1String("Firmware"), start, Qt::CaseInsensitive);
    if (section < 0) {
        answer.problem = QStringLiteral("the offer of new firmware has no \"Firmware\" section");
        return answer;
    }
    const QString rest = text.mid(section + 8);
    struct Key {
        const char* name;
        QString* field;
    };
    const Key keys[] = {{"Title", &answer.info.Title},
                        {"Version", &answer.info.Version},
                        {"Description", &answer.info.Description},
                        {"FileName", &answer.info.FileName}};
    QStringList missing;
    for (const Key& key : keys) {
        const std::optional<QString> value = keyValue(rest, QLatin1String(key.name));
        if (value)
            *key.field = *value;
        else
            missing << QLatin1String(key.name);
    }
    if (!missing.isEmpty()) {
        answer.info = {};
        answer.problem =
            QStringLiteral("the offer of new firmware lacks %1").arg(missing.join(QLatin1String(", ")));
        return answer;
    }
    answer.valid = true;
    return answer;
}
