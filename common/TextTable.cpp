/*
 * Keeps all texts in one hash keyed by language base plus number, and the bases in the order they
 * were first registered.
 */
#include "TextTable.h"

#include <algorithm>

void TextTable::addLanguage(int languageBase, std::initializer_list<Entry> entries) {
    if (!mLanguages.contains(languageBase)) mLanguages.append(languageBase);
    // A later entry with the same key replaces the earlier one.
    for (const Entry& e : entries) mTexts.insert(languageBase + e.number, QString::fromUtf8(e.text));
}

std::optional<QString> TextTable::lookup(int key) const {
    auto it = mTexts.constFind(key);
    if (it == mTexts.constEnd()) return std::nullopt;
    return *it;
}

QList<int> TextTable::languages() const { return mLanguages; }

QList<int> TextTable::numbers(int languageBase) const {
    QList<int> result;
    for (auto it = mTexts.constBegin(); it != mTexts.constEnd(); ++it) {
        // A key counts for a base when it lies less than 1000 above it: with bases 10000 and
        // 11000, key 11005 counts as number 5 for 11000 only.
        const int n = it.key() - languageBase;
        if (n >= 0 && n < 1000) result.append(n);
    }
    std::sort(result.begin(), result.end());
    return result;
}
