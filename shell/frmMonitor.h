#pragma once

#include <QWidget>

class CTracer;
class QAction;
class QListWidget;
class QMenu;

// The communication monitor: every line the tracer writes, in a scrolling list. Closing the window
// only hides it: the lines keep arriving and are there when it is shown again.
class frmMonitor : public QWidget {
    Q_OBJECT
public:
    explicit frmMonitor(CTracer& tracer, QWidget* parent = nullptr);

    // Shows the window again (after the operator closed it) in front of the others.
    void ShowMonitor();
    // All lines, each followed by CR LF, onto the clipboard.
    void Copy();
    // Empties the list; the log file keeps every line.
    void Clear();
    // All lines, each followed by CR LF.
    static QString JoinedLines(const QStringList& lines);

    QListWidget* lstMonitor = nullptr;
    QMenu* mnuMonitor = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuClear = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addEntry(const QString& line);
};
