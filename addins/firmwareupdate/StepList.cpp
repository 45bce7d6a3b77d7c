/*
 * Draws a column of steps, each a tick-box picture beside a text label, and keeps each step's
 * ticked state and the highlighted line. Every change of text, tick or highlight passes through
 * describe, which keeps each label's accessible name as its text plus the word for its state. The
 * state words come from setStateWords and stay empty until it is called.
 */
#include "StepList.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace LumoraFirmwareUpdate {

namespace {

// Drawn at the screen's device pixel ratio, never below 1, so the box stays sharp on high-density
// screens.
QPixmap box(int size, bool ticked) {
    const qreal ratio = qMax<qreal>(1.0, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel plus one, so the 1-pixel frame falls on whole pixels inside the
    // picture.
    const QRectF frame(1.5, 1.5, size - 3, size - 3);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame, 2, 2);
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(size * 0.25, size * 0.52);
        tick.lineTo(size * 0.43, size * 0.72);
        tick.lineTo(size * 0.78, size * 0.28);
        // The tick's points and pen width scale with the size: at 16 pixels the pen is 2 pixels
        // wide.
        p.setPen(QPen(QColor(0x1e, 0x8c, 0x2e), size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return picture;
}

}  // namespace

QPixmap StepList::uncheckedPicture(int size) { return box(size, false); }
QPixmap StepList::checkedPicture(int size) { return box(size, true); }

// Each line gets numbered object names; the icon's accessible name is empty because the state is
// spoken with the text.
StepList::StepList(int count, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < count; ++i) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("imgStep%1").arg(i));
        icon->setPixmap(uncheckedPicture());
        icon->setAccessibleName(QString());
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("lblStep%1").arg(i));
        grid->addWidget(icon, i, 0);
        grid->addWidget(text, i, 1);
        mIcons << icon;
        mTexts << text;
        mTicked << false;
    }
    grid->setColumnStretch(1, 1);
}

void StepList::setStateWords(const QString& done, const QString& current, const QString& pending) {
    mDone = done;
    mCurrent = current;
    mPending = pending;
    // Every line is described again, since its accessible name holds the state word.
    for (int i = 0; i < count(); ++i) describe(i);
}

void StepList::setText(int line, const QString& text) {
    if (line < 0 || line >= count()) return;
    mTexts[line]->setText(text);
    describe(line);
}

QString StepList::text(int line) const {
    return line >= 0 && line < count() ? mTexts[line]->text() : QString();
}

// The highlight goes to -1, so no line stays bold.
void StepList::reset() {
    for (int i = 0; i < count(); ++i) setTicked(i, false);
    highlight(-1);
}

void StepList::setTicked(int line, bool ticked) {
    if (line < 0 || line >= count()) return;
    mTicked[line] = ticked;
    mIcons[line]->setPixmap(ticked ? checkedPicture() : uncheckedPicture());
    describe(line);
}

bool StepList::isTicked(int line) const { return line >= 0 && line < count() && mTicked[line]; }

// Any number outside the lines, such as -1, leaves every line in normal type.
void StepList::highlight(int line) {
    mHighlighted = line;
    for (int i = 0; i < count(); ++i) {
        QFont f = mTexts[i]->font();
        f.setBold(i == line);
        mTexts[i]->setFont(f);
        describe(i);
    }
}

bool StepList::isBold(int line) const { return line >= 0 && line < count() && mTexts[line]->font().bold(); }

void StepList::describe(int line) {
    // A ticked line reads as done even when it is highlighted; otherwise the highlighted line is
    // current and the rest are pending.
    const QString& state = mTicked[line] ? mDone : line == mHighlighted ? mCurrent : mPending;
    const QString text = mTexts[line]->text();
    mTexts[line]->setAccessibleName(state.isEmpty() ? text : text + QStringLiteral(", ") + state);
}

}  // namespace LumoraFirmwareUpdate
