/*
 * Finds, picks and strips keyboard mnemonics in menu captions. withMnemonics first gathers the
 * letters that captions already mark, in lower case, and then gives each unmarked caption, in list
 * order, the first free letter that choose finds. It adds that letter to the taken set, so earlier
 * captions get first pick. withoutMnemonic drops each marking ampersand.
 */
#include "Mnemonics.h"

#include <QSet>

namespace {
// Index of the character after a mnemonic "&", or -1.
int mnemonicIndex(const QString& caption) {
    // The loop stops before the last character, so a trailing "&" marks nothing.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) continue;
        // "&&" is a literal ampersand: both characters are skipped, so "A&&B" has no mnemonic.
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

bool isCandidate(QChar c) { return c.isLetterOrNumber(); }

int choose(const QString& caption, const QSet<QChar>& used) {
    // Starts of words read best ("&Open", "Close &Connection"), then any letter or digit.
    for (int i = 0; i < caption.size(); ++i) {
        // Example: with "c" taken, both word starts of "Close Connection" fail, and the second
        // loop picks "l" at index 1, giving "C&lose Connection".
        const bool wordStart = i == 0 || !caption.at(i - 1).isLetterOrNumber();
        if (wordStart && isCandidate(caption.at(i)) && !used.contains(caption.at(i).toLower())) return i;
    }
    for (int i = 0; i < caption.size(); ++i) {
        if (isCandidate(caption.at(i)) && !used.contains(caption.at(i).toLower())) return i;
    }
    // A caption without letters ("?") may still take its first printable sign.
    bool hasLetters = false;
    for (QChar c : caption) hasLetters = hasLetters || isCandidate(c);
    if (!hasLetters) {
        for (int i = 0; i < caption.size(); ++i) {
            const QChar c = caption.at(i);
            if (c.isPrint() && !c.isSpace() && c != QLatin1Char('&') && c != QLatin1Char('.') &&
                !used.contains(c))
                return i;
        }
    }
    return -1;
}
}  // namespace

bool hasMnemonic(const QString& caption) { return mnemonicIndex(caption) >= 0; }

QStringList withMnemonics(const QStringList& captions) {
    QSet<QChar> used;
    for (const QString& caption : captions) {
        const int at = mnemonicIndex(caption);
        if (at >= 0) used.insert(caption.at(at).toLower());
    }
    QStringList result;
    result.reserve(captions.size());
    for (const QString& caption : captions) {
        if (caption.isEmpty() || hasMnemonic(caption)) {
            result.append(caption);
            continue;
        }
        const int at = choose(caption, used);
        if (at < 0) {
            result.append(caption);
            continue;
        }
        // Stored in lower case so that "File" and "format" cannot both take "f".
        used.insert(caption.at(at).toLower());
        QString marked = caption;
        marked.insert(at, QLatin1Char('&'));
        result.append(marked);
    }
    return result;
}

QString withoutMnemonic(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A "&" before another character is dropped and that character is kept, so "&&" becomes
        // one "&". A trailing "&" stays.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        text += caption.at(i);
    }
    return text;
}
