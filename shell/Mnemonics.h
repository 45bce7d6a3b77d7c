#pragma once

#include <QString>
#include <QStringList>

// Keyboard mnemonics for the captions of one window: each caption gets an "&" before a letter no
// caption before it took, a word's first letter preferred; a caption without a free letter gets none.
class Mnemonics {
public:
    static QStringList Assign(const QStringList& captions);
    // The caption without its mnemonic marks, as a screen reader should say it.
    static QString Plain(const QString& caption);
};
