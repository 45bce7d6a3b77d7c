/*
 * Marks captions one by one, in order, each against the letters earlier captions took, compared
 * case-folded; Plain removes the marks again.
 */
#include "Mnemonics.h"

#include <QSet>

QStringList Mnemonics::Assign(const QStringList& captions) {
    QSet<QString> taken;
    QStringList marked;
    for (const QString& caption : captions) {
        qsizetype chosen = -1;
        // Word starts first, then any letter or digit.
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar c = caption.at(i);
                if (!c.isLetterOrNumber()) continue;
                const bool wordStart = i == 0 || !caption.at(i - 1).isLetterOrNumber();
                if (pass == 0 && !wordStart) continue;
                if (taken.contains(QString(c).toCaseFolded())) continue;
                chosen = i;
                break;
            }
        }
        QString text;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (i == chosen) text += QLatin1Char('&');
            // An "&" of the text itself is shown, not taken for a mark.
            if (caption.at(i) == QLatin1Char('&')) text += QLatin1Char('&');
            text += caption.at(i);
        }
        // A caption with no free letter takes nothing, so it leaves every letter to the captions
        // after it.
        if (chosen >= 0) taken.insert(QString(caption.at(chosen)).toCaseFolded());
        marked << text;
    }
    return marked;
}

QString Mnemonics::Plain(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An "&" is dropped and the character after it kept, so "F&ind" gives "Find" and "Save &&
        // Exit" gives "Save & Exit"; a lone "&" at the end stays.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        text += caption.at(i);
    }
    return text;
}
