#pragma once

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace LumoraFirmwareUpdate {

// Steps one under the other, each with a tick box: the current step in bold, finished ones ticked. A
// screen reader hears each step's text with its state.
class StepList : public QWidget {
    Q_OBJECT

public:
    // `states` are the words for done, in progress and pending.
    StepList(int count, QWidget* parent = nullptr);

    int count() const { return int(mTexts.size()); }
    void setStateWords(const QString& done, const QString& current, const QString& pending);
    void setText(int line, const QString& text);
    QString text(int line) const;
    // Every line unticked and in normal type.
    void reset();
    void setTicked(int line, bool ticked);
    bool isTicked(int line) const;
    // Sets `line` in bold and every other in normal type; -1 for none.
    void highlight(int line);
    int highlighted() const { return mHighlighted; }
    bool isBold(int line) const;

    // The tick boxes as the add-in draws them.
    static QPixmap uncheckedPicture(int size = 16);
    static QPixmap checkedPicture(int size = 16);

private:
    void describe(int line);

    QList<QLabel*> mIcons;
    QList<QLabel*> mTexts;
    QList<bool> mTicked;
    int mHighlighted = -1;
    QString mDone, mCurrent, mPending;
};

}  // namespace LumoraFirmwareUpdate
