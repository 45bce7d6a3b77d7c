/*
 * Turns a download outcome into one message for the operator. On success only the verified flag
 * matters. On failure the problem clause is capitalised, ended with a full stop and followed by a
 * sentence on the state the flash was left in.
 */
#include "DownloadOutcome.h"

QString DownloadOutcome::message() const {
    // On success, flash, problem and cancelled are not consulted.
    if (ok) {
        if (verified) return QStringLiteral("Firmware written, checked and started");
        return QStringLiteral(
            "Firmware written; this boot loader cannot verify the flash; the instrument "
            "started the new firmware");
    }
    QString state;
    switch (flash) {
        case Flash::Untouched:
            state = QStringLiteral(
                "The flash was not erased: the instrument keeps the firmware it had (if it stays "
                "in its boot monitor, switch it off and on).");
            break;
        case Flash::Erased:
            state = QStringLiteral(
                "The flash was erased: the instrument now has no application firmware; run "
                "`lumora firmware flash` again.");
            break;
        case Flash::Written:
            // A written image that passed its check is told apart from one that did not.
            state = verified ? QStringLiteral(
                                   "The firmware was written and checked but is not known to run; "
                                   "switch the instrument off and on, or run `lumora firmware "
                                   "flash` again.")
                             : QStringLiteral(
                                   "The flash holds a firmware that did not pass its check: do not "
                                   "use the instrument; run `lumora firmware flash` again.");
            break;
        case Flash::Started:
            state = QStringLiteral("The new firmware runs.");
            break;
    }
    // An empty problem gives a generic clause. "port closed" becomes "Port closed. " followed by
    // the state sentence.
    const QString what = problem.isEmpty() ? QStringLiteral("the download failed") : problem;
    return what.left(1).toUpper() + what.mid(1) + QStringLiteral(". ") + state;
}
