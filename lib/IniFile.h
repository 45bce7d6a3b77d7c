#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

// The text of a settings file, in the INI dialect our settings files have always been written in:
// sections, "\" between the names of a key, "%XX" and "%UXXXX" escapes in names, quoted and
// backslash-escaped texts, "@"-prefixed values for what is not a text. Pure functions over bytes.
class IniFile {
public:
    // One value: a text, or a value of another kind (a byte array, a variant, a list holding one),
    // kept as the elements it was read as, so that it is written back the same.
    struct Value {
        bool isText = true;
        QString text;
        QStringList other;  // one element, or the elements of a list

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
    static QByteArray escapedOther(const QStringList& elements);
};
