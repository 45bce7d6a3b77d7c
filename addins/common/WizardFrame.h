#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class FileNameField;
class MessagePresenter;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TextTable;

// The frame the add-ins' wizards share: a header band with the page's title and description and the
// add-in's picture, the stack of pages, and the Back / Next / Close row. Only the button a page names is the
// default, so Enter means Next or Close; Escape acts as the close button while that may be used. Each
// wizard builds its pages, decides what the buttons do and which page follows.
class WizardFrame : public QDialog {
    Q_OBJECT

public:
    ~WizardFrame() override;

    int currentPage() const { return mPage; }

public slots:
    void reject() override;

protected:
    // Messages go to `presenter`; a message box over the wizard when none is given.
    explicit WizardFrame(MessagePresenter* presenter, QWidget* parent = nullptr);

    // Builds the window: the band with the picture at `iconPath` (and its @2x twin) where it is built in,
    // the pages `buildPages` makes (in their order, page 1 first), the button row.
    void buildFrame(const QString& iconPath, const std::function<QList<QWidget*>()>& buildPages,
                    const QSize& minimumSize);
    // The welcome page both wizards open with: two paragraphs and the box that skips it next time.
    QWidget* buildWelcomePage();
    void setHeader(const QString& title, const QString& description);
    // Enter typed into the field must not leave the page: Next is no default while the field has the
    // focus, and becomes it again when the focus leaves, on pages before `firstClosingPage`.
    void keepEnterInField(FileNameField* field, int firstClosingPage);
    // The buttons stay disabled while the page works; unlocking gives them back the states they had,
    // unless the page changed meanwhile and set its own.
    void lockButtons();
    void unlockButtons();
    // The buttons were set for a new page: a pending unlock no longer applies.
    void dropButtonLock() { mLockedPage = 0; }
    // Tells the operator that the settings could not be read.
    void reportUnreadableSettings(const TextTable& texts, int language);
    MessagePresenter& presenter();

    // A caption from the text table, numbered "[n]" until the window is localised.
    static QLabel* caption(const char* number, QWidget* parent, bool wrap = true);
    static QString withoutMnemonic(QString text);

    virtual void cmdBack_Click() = 0;
    virtual void cmdForward_Click() = 0;
    virtual void cmdClose_Click() = 0;
    // Whether Escape may close the wizard now, beside the close button being enabled.
    virtual bool closeAllowed() const { return true; }

    int mPage = 1;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QStackedWidget* tabPages = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdClose = nullptr;
    QCheckBox* chkSkip1 = nullptr;

private:
    bool mSavedBack = false, mSavedNext = false, mSavedClose = true;
    int mLockedPage = 0;  // the page whose buttons are locked; 0 when none are
    MessagePresenter* mPresenter;
    std::unique_ptr<MessagePresenter> mOwnPresenter;
};
