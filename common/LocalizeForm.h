#pragma once

#include <QObject>
#include <QString>

#include "TextTable.h"

// Control kinds whose "[nnn]" captions are translated when a window loads.
inline constexpr const char* kShellCaptionKinds = "Label CheckBox CommandButton OptionButton Frame";
inline constexpr const char* kAddInCaptionKinds = "Label CheckBox CommandButton OptionButton";

// Replaces every caption made of a three-digit text number in square brackets, on the window itself
// and on its controls of the listed kinds, by that text. Works on any QObject tree through Qt's
// property system, so this library stays free of the widget module.
void LocalizeForm(QObject* window, const TextTable& table, int languageBase, const QString& kinds);

// The translated caption for one "[nnn]" text, or the caption unchanged.
QString localizedCaption(const QString& caption, const TextTable& table, int languageBase);
