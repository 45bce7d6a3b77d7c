#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>

// A component's user-visible texts, keyed by language base + text number.
class TextTable {
public:
    struct Entry {
        int number;
        const char* text;  // UTF-8
    };

    TextTable() = default;
    // Registers one language's texts under its base.
    void addLanguage(int languageBase, std::initializer_list<Entry> entries);

    std::optional<QString> lookup(int key) const;
    QList<int> languages() const;
    // Text numbers present for one language, sorted.
    QList<int> numbers(int languageBase) const;

private:
    QHash<int, QString> mTexts;
    QList<int> mLanguages;
};
