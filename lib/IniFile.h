#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

// The text of a settings file, in the INI dialect our settings files have always been written in:
// sections, "\" between the names of a key, "%XX" and "%UXXXX" escapes in names, quoted and
// backslash-escaped texts, "@"-prefixed values for what is not a text. Pure functions over bytes.
class IniFile {
public:
    // One value: a text, or a value of another kind kept exactly as it was written.
    struct Value {
        bool isText = true;
        QString text;
        QByteArray raw;  // as written, when not a text

        bool operator==(const Value&) const = default;
    };
    // Full key ("/" between its names, as the file's sections and keys spell them) to value.
    using Entries = QMap<QString, Value>;

    static Value text(const QString& text) { return {true, text, {}}; }

    // Reads what can be read: a leading UTF-8 byte-order mark is passed over, lines that are neither a
    // section, an entry nor a comment are ignored, a later entry of the same key wins.
    static Entries parse(QByteArrayView data);
    // The entries as a file, sections in name order; parse(serialize(e)) == e.
    static QByteArray serialize(const Entries& entries);

    static QString unescapedKey(QByteArrayView key);
    static QByteArray escapedKey(const QString& key);
    static Value unescapedValue(QByteArrayView value);
    static QByteArray escapedText(const QString& text);
};
