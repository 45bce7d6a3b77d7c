/*
 * Reads and writes the INI text of settings files, with no state of their own. parse takes the
 * bytes one logical line at a time through readLine, turns each section header into a prefix for
 * the keys below it, and decodes each entry's name with unescapedKey and its value with
 * unescapedValue. A value comes back as a text, or, when an element is an "@" form other than a
 * text, as its raw elements. serialize groups the entries by first name into sections and writes
 * names through escapedKey and values through escapedText or escapedOther, both built on the
 * escaped helper.
 */
#include "IniFile.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

bool isSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The bytes at which readLine's scan stops to decide something; every other byte is skipped in
// bulk.
bool isSpecial(char ch) {
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

int octDigit(char ch) { return ch >= '0' && ch <= '7' ? ch - '0' : -1; }

// Only the low four bits count, so callers pass shifted values unmasked: upperHex(0x3F) gives 'F'.
char upperHex(uint digit) { return "0123456789ABCDEF"[digit & 0xF]; }

// One logical line: a quoted text or a backslash before the line end carries it on; ";" outside quotes
// starts a comment. `equals` is the first "=" outside quotes, or -1.
bool readLine(QByteArrayView data, qsizetype& pos, qsizetype& lineStart, qsizetype& lineLen,
              qsizetype& equals) {
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    lineStart = pos;
    while (lineStart < size && isSpace(data[lineStart])) ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        char ch = data[i];
        while (!isSpecial(ch)) {
            // Running out of data ends the line at the end of the data.
            if (++i == size) goto done;
            ch = data[i];
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equals == -1) equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                // The position stays on the line break, which the next call passes over as a
                // leading blank.
                --i;
                goto done;
            }
        } else if (ch == '\\') {
            // A backslash takes the next byte with it, so an escaped quote does not toggle quoting
            // and an escaped line break continues the line.
            if (i < size) {
                const char next = data[i++];
                if (i < size) {
                    const char after = data[i];
                    // Both bytes of a CR LF or LF CR pair are taken, so the pair counts as one
                    // escaped break.
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n')) ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else {  // ';'
            // A ";" at the start of a line makes the whole line a comment: it and the blanks after
            // it are skipped, and the line starts again after them.
            if (i == lineStart + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                while (i < size && isSpace(data[i])) ++i;
                lineStart = i;
            } else if (!inQuotes) {
                // A later ";" ends the line before it; the next call then starts on the ";" and
                // skips the comment.
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    lineLen = i - lineStart;
    // False only when nothing but blanks or comments was left, which ends parse's loop.
    return lineLen > 0;
}

// What a text element of a value stands for: "@@" escapes a leading "@", "@String(...)" wraps a text
// with zero characters; the other "@" forms are values of other kinds (none).
std::optional<QString> textOf(const QString& element) {
    if (!element.startsWith(QLatin1Char('@'))) return element;
    if (element.endsWith(QLatin1Char(')'))) {
        // "@String(" is eight characters long, so "@String(a)" gives "a".
        if (element.startsWith(QLatin1String("@String("))) return element.mid(8).chopped(1);
        for (const char* kind : {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (element.startsWith(QLatin1String(kind))) return std::nullopt;
        }
        if (element == QLatin1String("@Invalid()")) return std::nullopt;
    }
    // "@@x" gives "@x"; any other "@" text such as "@x" is kept whole.
    if (element.startsWith(QLatin1String("@@"))) return element.mid(1);
    return element;
}

}  // namespace

QString IniFile::unescapedKey(QByteArrayView key) {
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = decoded[i];
        // A backslash between names stands for "/": "a\b" gives "a/b".
        if (ch == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        // A "%" at the very end is kept as it is.
        if (ch != QLatin1Char('%') || i == size - 1) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        // "%U" takes four hex digits and "%" alone takes two: "%2F" gives "/", "%U4E2D" gives one
        // character.
        if (decoded[first] == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= size;
        const ushort code = ok ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        // Too few characters or a digit that is not hex keeps the "%", and reading goes on right
        // after it, so "%zz" stays "%zz".
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

QByteArray IniFile::escapedKey(const QString& key) {
    QByteArray out;
    out.reserve(key.size() * 3 / 2);
    for (qsizetype i = 0; i < key.size(); ++i) {
        const uint ch = key[i].unicode();
        // A backslash last would escape the "=" after it.
        if (ch == '/' && i + 1 < key.size()) {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                   ch == '_' || ch == '-' || ch == '.') {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            // Any other character up to 0xFF is written as "%" and two digits: a space becomes
            // "%20", and a trailing "/" becomes "%2F".
            out += '%';
            out += upperHex(ch >> 4);
            out += upperHex(ch);
        } else {
            // Above 0xFF four digits follow "%U"; each half of a surrogate pair gets its own
            // escape.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += upperHex(ch >> shift);
        }
    }
    return out;
}

IniFile::Value IniFile::unescapedValue(QByteArrayView str) {
    const qsizetype size = str.size();
    QString current;
    QStringList list;
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    bool cutShort = false;  // a value ending inside an escape keeps its trailing blanks
    qsizetype i = 0;
    // Trailing blanks are only chopped down to chopLimit, so blanks that came from escapes or from
    // inside quotes stay.
    qsizetype chopLimit = 0;
    // One decoder for the whole value: a byte-order mark is dropped at its start only.
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    auto skipSpaces = [&] {
        while (i < size && (str[i] == ' ' || str[i] == '\t')) ++i;
        chopLimit = current.size();
    };
    auto chopSpaces = [&] {
        while (current.size() > chopLimit &&
               (current.back() == QLatin1Char(' ') || current.back() == QLatin1Char('\t')))
            current.chop(1);
    };
    // A numeric escape takes every digit that follows; the number wraps at 16 bits.
    auto numericEscape = [&](ushort value, int base) {
        while (i < size) {
            const int digit = base == 16 ? hexDigit(str[i]) : octDigit(str[i]);
            if (digit < 0) break;
            value = static_cast<ushort>(value * base + digit);
            ++i;
        }
        current += QChar(value);
        if (i >= size) cutShort = true;
        chopLimit = current.size();
    };
    // Blanks before the value are not part of it.
    skipSpaces();
    while (i < size && !cutShort) {
        const char ch = str[i];
        if (ch == '\\') {
            ++i;
            if (i >= size) {
                cutShort = true;
                break;
            }
            const char code = str[i++];
            static const char named[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool done = false;
            for (const auto& pair : named) {
                if (code == pair[0]) {
                    current += QLatin1Char(pair[1]);
                    chopLimit = current.size();
                    done = true;
                    break;
                }
            }
            if (done) continue;
            // "\x" with no hex digit after it falls through and is dropped.
            if (code == 'x') {
                if (i >= size) {
                    cutShort = true;
                    break;
                }
                if (hexDigit(str[i]) >= 0) {
                    numericEscape(0, 16);
                    continue;
                }
            } else if (octDigit(code) >= 0) {
                numericEscape(static_cast<ushort>(octDigit(code)), 8);
                continue;
            } else if (code == '\n' || code == '\r') {
                // An escaped line break adds nothing; a CR LF or LF CR pair after the backslash is
                // taken whole.
                if (i < size && (str[i] == '\n' || str[i] == '\r') && str[i] != code) ++i;
            }
            // any other escaped character is dropped
            chopLimit = current.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Quoted elements are never chopped at the end; after the closing quote, blanks are
            // skipped and the quoted text is protected from chopping.
            if (!inQuotes) skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            if (!quoted) chopSpaces();
            isList = true;
            list.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
        } else {
            qsizetype j = i + 1;
            while (j < size && str[j] != '\\' && str[j] != '"' && str[j] != ',') ++j;
            current += fromUtf8(str.sliced(i, j - i));
            i = j;
        }
    }
    if (!cutShort && !quoted) chopSpaces();
    if (isList)
        list.append(current);
    else
        list = QStringList{current};

    QStringList texts;
    for (const QString& element : list) {
        const auto text = textOf(element);
        // One element that is not a text makes the whole value not a text, kept as the elements
        // read, so that it is written back the same.
        if (!text) return {false, {}, list};
        texts << *text;
    }
    // The store reads a list of texts as one text, its elements joined by commas.
    return text(texts.join(QLatin1Char(',')));
}

namespace {

// Escapes and quotes one element of a value. Characters past ASCII are written in UTF-8, or escaped
// when the element is the text form of binary data.
QByteArray escaped(const QString& str, bool utf8) {
    QByteArray out;
    out.reserve(str.size() * 3 / 2 + 2);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < str.size(); ++i) {
        const uint ch = str[i].unicode();
        // These characters would split a line, an entry or a list, so such an element is quoted.
        if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
        // A numeric escape takes every digit after it, so a digit right after one is escaped as well.
        if (escapeNextIfDigit && ch < 0x80 && hexDigit(static_cast<char>(ch)) >= 0) {
            // QByteArray::number writes lowercase digits without padding: a "1" after a "\0"
            // becomes "\x31".
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
            case 0:
                out += "\\0";
                escapeNextIfDigit = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
            case '\\':
                out += '\\';
                out += static_cast<char>(ch);
                break;
            default:
                // In UTF-8 mode a whole surrogate pair is written as its four UTF-8 bytes.
                if (str[i].isHighSurrogate() && i + 1 < str.size() && str[i + 1].isLowSurrogate() && utf8) {
                    out += QStringView(str).sliced(i, 2).toUtf8();
                    ++i;
                } else if (ch <= 0x1F || (!utf8 && ch >= 0x7F) || str[i].isSurrogate() || ch == 0xFEFF) {
                    // Also a byte-order mark, which readers drop where it starts a value, and half a
                    // character, which UTF-8 cannot hold.
                    out += "\\x" + QByteArray::number(ch, 16);
                    escapeNextIfDigit = true;
                } else {
                    out += QStringView(str).sliced(i, 1).toUtf8();
                }
        }
    }
    // A reader drops blanks at either end of an unquoted element, so an element with a leading or
    // trailing space is quoted.
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

}  // namespace

QByteArray IniFile::escapedText(const QString& value) {
    QString str = value;
    // A text holding a zero character is wrapped in "@String(...)", which textOf unwraps; one
    // starting with "@" gets a second "@", so "@x" is written "@@x" and not read as another kind.
    if (str.contains(QChar(0)))
        str = QLatin1String("@String(") + str + QLatin1Char(')');
    else if (str.startsWith(QLatin1Char('@')))
        str.prepend(QLatin1Char('@'));
    return escaped(str, true);
}

QByteArray IniFile::escapedOther(const QStringList& elements) {
    QByteArray out;
    for (const QString& element : elements) {
        // Elements are joined with ", "; the reader skips the blank after each comma.
        if (&element != &elements.front()) out += ", ";
        const bool binary = element.startsWith(QLatin1String("@ByteArray(")) ||
                            element.startsWith(QLatin1String("@Variant(")) ||
                            element.startsWith(QLatin1String("@DateTime("));
        // Elements of binary data are escaped with utf8 false, so their characters from 0x7F up
        // become "\x" escapes.
        out += escaped(element, !binary);
    }
    return out;
}

IniFile::Entries IniFile::parse(QByteArrayView data) {
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    Entries entries;
    QString section;
    qsizetype pos = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    while (readLine(data, pos, start, length, equals)) {
        const QByteArrayView line = data.sliced(start, length);
        if (line.startsWith('[')) {
            qsizetype end = line.indexOf(']');
            // A header with no "]" takes the rest of the line as its name.
            if (end < 0) end = length;
            const QByteArray name = line.first(end).sliced(1).toByteArray().trimmed();
            const QByteArray lower = name.toLower();
            // "[General]" in any case is the root; "[%General]" is a section literally called
            // "General", with the "%" dropped.
            if (lower == "general") {
                section.clear();
            } else {
                section = lower == "%general" ? QString::fromLatin1(name.mid(1)) : unescapedKey(name);
                // The section name ends in "/" so that the keys below it join onto it.
                section += QLatin1Char('/');
            }
            continue;
        }
        // Lines with no "=" outside quotes are neither entries nor headers and are ignored.
        if (equals < 0) continue;
        // equals is an offset into all of data, so it is made relative to the line.
        const qsizetype at = equals - start;
        const QByteArray key = line.first(at).toByteArray().trimmed();
        // insert replaces an earlier entry of the same key, so the later one wins.
        entries.insert(section + unescapedKey(key), unescapedValue(line.sliced(at + 1)));
    }
    return entries;
}

QByteArray IniFile::serialize(const Entries& entries) {
    // Values directly under the root go into the section "General"; every other key into the section
    // of its first name.
    QMap<QString, QByteArray> sections;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // A key that starts with "/" has no section name: it stays whole in the section "General".
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        // slash is 0 for a key starting with "/" and -1 for a key with no "/"; both go to the root
        // section.
        const QString section = slash <= 0 ? QString() : it.key().left(slash);
        // QMap keeps sections in name order, and the empty root name sorts first, so "[General]"
        // is written first.
        QByteArray& block = sections[section];
        // Deeper names stay in the key: "a/b/c" goes into section "a" as the key "b\c".
        block += escapedKey(slash <= 0 ? it.key() : it.key().mid(slash + 1));
        block += '=';
        block += it->isText ? escapedText(it->text) : escapedOther(it->other);
        block += '\n';
    }
    QByteArray out;
    bool first = true;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        // A blank line goes between sections, but not before the first.
        if (!first) out += '\n';
        first = false;
        const QByteArray name = escapedKey(it.key());
        if (it.key().isEmpty())
            out += "[General]\n";
        else if (name.toLower() == "general")
            out += "[%" + name + "]\n";
        else
            out += '[' + name + "]\n";
        out += *it;
    }
    return out;
}
