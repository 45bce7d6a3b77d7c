/*
 * A separate window that lists every line the tracer reports through LineAdded, with the newest
 * line selected and scrolled into view. A context menu offers Copy, which puts all lines joined
 * with CR LF on the clipboard, and Clear, which empties only the list. An event filter on the list
 * takes the copy key sequence before the list can handle it, so a copy always takes every line.
 */
#include "frmMonitor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "CTracer.h"
#include "ShellIcons.h"

// Qt::Window makes this a top-level window even when a parent is given.
frmMonitor::frmMonitor(CTracer& tracer, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmMonitor"));
    // Where the log goes is not the program's folder on every installation: the title says it.
    setWindowTitle(QStringLiteral("Monitor \u2014 %1").arg(QDir::toNativeSeparators(tracer.LogFile())));
    setWindowIcon(ShellIcon(QStringLiteral("APP_ICON")));

    // Created without a parent; the layout below makes this window its parent.
    lstMonitor = new QListWidget;
    lstMonitor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With uniform sizes the list does not measure each line, which keeps a long log quick to
    // scroll.
    lstMonitor->setUniformItemSizes(true);
    lstMonitor->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMonitor->setAccessibleName(QStringLiteral("Monitor"));
    lstMonitor->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstMonitor);

    mnuMonitor = new QMenu(this);
    mnuCopy = mnuMonitor->addAction(QStringLiteral("&Copy"), this, &frmMonitor::Copy);
    mnuClear = mnuMonitor->addAction(QStringLiteral("&Clear"), this, &frmMonitor::Clear);
    mnuCopy->setShortcut(QKeySequence::Copy);
    // The copy shortcut only fires while focus is inside this window.
    mnuCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The list copies only its current line on Ctrl+C by itself: the key is taken before it.
    lstMonitor->installEventFilter(this);
    connect(lstMonitor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuMonitor->popup(lstMonitor->viewport()->mapToGlobal(at)); });

    connect(&tracer, &CTracer::LineAdded, this, &frmMonitor::addEntry);

    resize(720, 320);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().topLeft());
}

bool frmMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing a
    // shortcut; Copy then runs only on the KeyPress, so one key stroke copies once.
    if (watched == lstMonitor &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) Copy();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMonitor::ShowMonitor() {
    show();
    raise();
    activateWindow();
}

QString frmMonitor::JoinedLines(const QStringList& lines) {
    QString text;
    // The last line gets CR LF too; an empty list gives an empty string.
    for (const QString& line : lines) text += line + QLatin1String("\r\n");
    return text;
}

void frmMonitor::Copy() {
    // The wait cursor is pushed and popped as a pair, so a cursor set by the caller survives.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList lines;
    lines.reserve(lstMonitor->count());
    for (int row = 0; row < lstMonitor->count(); ++row) lines << lstMonitor->item(row)->text();
    QGuiApplication::clipboard()->setText(JoinedLines(lines));
    QApplication::restoreOverrideCursor();
}

void frmMonitor::Clear() { lstMonitor->clear(); }

void frmMonitor::addEntry(const QString& line) {
    lstMonitor->addItem(line);
    // Keeps the newest line current, so new lines follow the end of the list.
    lstMonitor->setCurrentRow(lstMonitor->count() - 1);
    lstMonitor->scrollToBottom();
}
