#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

// A file-name field with a browse button. It says when the focus comes into it and when it leaves, so the
// window holding it can keep Enter on the page; each kind of field decides what a name means and what the
// browse button offers.
class FileNameField : public QWidget {
    Q_OBJECT

public:
    // "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*" as a file dialog's filter.
    static QString dialogFilter(const QString& filter);

    QString ButtonCaption() const;
    // The caption, and the button's name for a screen reader without its mnemonic and dots.
    void setButtonCaption(const QString& caption);
    QString DialogTitle() const { return mDialogTitle; }
    void setDialogTitle(const QString& title) { mDialogTitle = title; }
    QString Filter() const { return mFilter; }
    void setFilter(const QString& filter) { mFilter = filter; }
    QString DefaultExtension() const { return mDefaultExtension; }
    void setDefaultExtension(const QString& extension) { mDefaultExtension = extension; }

    QLineEdit* edit() const { return mEdit; }
    QPushButton* button() const { return mButton; }

    // Chooses a file (the browse button); a file dialog unless replaced (tests). Empty for none.
    std::function<QString(QWidget* parent, const QString& title, const QString& start, const QString& filter)>
        chooseFile;

    // Hands the browse button's choice to `choose` (title, start, filter) when one is given.
    void useChooser(const std::function<QString(const QString& title, const QString& start,
                                                const QString& filter)>& choose);

signals:
    void FileNameChanged();
    void GotFocus();
    void LostFocus();

protected:
    explicit FileNameField(QWidget* parent);

    // The browse button was pressed.
    virtual void browse() = 0;

    QLineEdit* mEdit;
    QPushButton* mButton;

private:
    void focusMoved(QWidget* old, QWidget* now);

    QString mDialogTitle;
    QString mFilter;
    QString mDefaultExtension;
};
