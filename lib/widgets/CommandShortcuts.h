#pragma once

#include <QKeySequence>
#include <QList>

#include "lumoralibwidgets_export.h"

// The command bar's shortcut codes and the key combinations they stand for.
struct CommandShortcut {
    qint32 code;
    QKeyCombination keys;
};

LUMORALIBWIDGETS_EXPORT const QList<CommandShortcut>& commandShortcuts();
// The combination of a code; empty for 0 and for codes the table does not know.
LUMORALIBWIDGETS_EXPORT QKeySequence commandShortcutKeys(qint32 code);
