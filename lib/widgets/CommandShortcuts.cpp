#include "CommandShortcuts.h"

const QList<CommandShortcut>& commandShortcuts() {
    // Chosen so that none collides with another, with a menu mnemonic (Alt+letter) or with the editing
    // keys of the drop-down list: open and close share their letter, options sit where desktop programs
    // put their settings, and F1 leads to the program information for want of a help file.
    static const QList<CommandShortcut> table = {
        {9, QKeyCombination(Qt::CTRL, Qt::Key_O)},               // open the connection
        {15, QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_O)},  // close the connection
        {27, QKeyCombination(Qt::Key_F1)},                       // program information
        {33, QKeyCombination(Qt::CTRL, Qt::Key_K)},              // interface configurations
        {35, QKeyCombination(Qt::CTRL, Qt::Key_Comma)},          // options
    };
    return table;
}

QKeySequence commandShortcutKeys(qint32 code) {
    for (const CommandShortcut& entry : commandShortcuts()) {
        if (entry.code == code) return QKeySequence(entry.keys);
    }
    return QKeySequence();
}
