#pragma once

#include <QList>

class QLabel;
class QWidget;

// What every dialog of the shell does once its captions are in place.
class DialogSupport {
public:
    // Gives the labels, buttons and frames mnemonics, in the order given (the first ones get the most
    // fitting letters).
    static void AssignMnemonics(const QList<QWidget*>& captioned);
    // Names each field by its label, as a screen reader reads it.
    static void NameByBuddies(QWidget* window);
    // One width for labels in different frames, so that their fields start at one line.
    static void AlignLabels(const QList<QLabel*>& labels);
};
