#include "ProgressBar.h"

#include <QtGlobal>

ProgressBar::ProgressBar(QTextStream& out, bool terminal, QString indent)
    : mOut(out), mTerminal(terminal), mIndent(std::move(indent)) {}

QString ProgressBar::bar(qint64 done, qint64 total, int width) {
    // For example, 7 of 20 at width 30 fills 7*30/20 = 10 cells. A done value beyond the total is
    // capped at the full width.
    const qint64 filled = total > 0 ? qBound(qint64(0), done * width / total, qint64(width)) : 0;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.')) +
           QLatin1Char(']');
}

void ProgressBar::show(qint64 done, qint64 total, const QString& label, const QString& detail) {
    if (total <= 0) return;
    if (mTerminal) {
        mOut << '\r' << bar(done, total) << ' ' << label;
        if (!detail.isEmpty()) mOut << "  " << detail;
        // Clears what a longer line drawn before left behind.
        mOut << "\x1b[K";
        mDrawn = true;
    } else {
        // Off a terminal, a line is written only when a new tenth is reached or at the end. Since
        // mLastTenth starts at -1, 0 to 100 of 100 writes 11 lines.
        const qint64 tenth = done * 10 / total;
        if (done != total && tenth <= mLastTenth) return;
        mLastTenth = tenth;
        mOut << mIndent << label << '\n';
    }
    mOut.flush();
}

void ProgressBar::end() {
    // Resets the tenths too, so the next bar's first call prints a line.
    if (mDrawn) mOut << '\n';
    mDrawn = false;
    mLastTenth = -1;
    mOut.flush();
}
