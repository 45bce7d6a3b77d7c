#pragma once

#include <QString>
#include <QTextStream>

// Progress of a long command on stderr: on a terminal a bar redrawn in place, followed by a label; otherwise
// one line per tenth (and one at the end), so a log gets a few lines and not one per step.
class ProgressBar {
public:
    static constexpr int kWidth = 30;

    // `indent` goes before each line written when the output is no terminal.
    ProgressBar(QTextStream& out, bool terminal, QString indent = {});

    // `done` of `total`; `label` says it in words, `detail` follows it on a terminal only.
    void show(qint64 done, qint64 total, const QString& label, const QString& detail = {});
    // Ends a bar drawn in place with its line; the next show starts a new bar.
    void end();

    // The bar itself: `width` characters between brackets, "#" for what is done and "." for what is not.
    static QString bar(qint64 done, qint64 total, int width = kWidth);

private:
    QTextStream& mOut;
    bool mTerminal;
    QString mIndent;
    qint64 mLastTenth = -1;
    bool mDrawn = false;
};
