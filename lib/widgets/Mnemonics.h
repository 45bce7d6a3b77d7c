#pragma once

#include <QString>
#include <QStringList>

#include "lumoralibwidgets_export.h"

// Whether a caption already carries a mnemonic ("&File"; "&&" is a literal ampersand).
LUMORALIBWIDGETS_EXPORT bool hasMnemonic(const QString& caption);

// The captions of one menu or menu bar with a mnemonic each, in any language: a caption that has one keeps
// it; the others get "&" before the first letter not yet taken, preferring the starts of words. A caption
// whose every letter is taken stays without.
LUMORALIBWIDGETS_EXPORT QStringList withMnemonics(const QStringList& captions);

// The caption as a screen reader should say it: mnemonic marks gone, "&&" read as one "&".
LUMORALIBWIDGETS_EXPORT QString withoutMnemonic(const QString& caption);
