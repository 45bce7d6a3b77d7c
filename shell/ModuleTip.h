#pragma once

#include <QString>

// The module list's tooltip: which entry it was last asked for, so that an add-in object is created
// only when the pointer comes to another entry.
class ModuleTip {
public:
    // The pointer rests on entry `index` (-1: on no entry). True when the tooltip text has to be
    // fetched anew, from a fresh add-in object, and given with `setText`.
    bool hover(int index) {
        if (index < 0) {
            mIndex = -1;
            mText.clear();
            return false;
        }
        if (index == mIndex) return false;
        mIndex = index;
        mText.clear();
        return true;
    }
    void setText(const QString& text) { mText = text; }
    // The entry's tooltip text, empty for none.
    QString text() const { return mText; }
    // The list was refilled: the remembered entry means nothing any more.
    void reset() { hover(-1); }

private:
    int mIndex = -1;
    QString mText;
};
