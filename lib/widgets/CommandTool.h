#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include "lumoralibwidgets_export.h"

class QAction;
class QComboBox;
class QLabel;
class CommandBand;

// One tool of the command bar: a button, a menu with its drop-down band, a separator or a drop-down
// list. Its QAction is what menus and toolbars show; the same tool may sit on several bands.
class LUMORALIBWIDGETS_EXPORT CommandTool : public QObject {
    Q_OBJECT
public:
    enum ToolType : qint32 {
        Button = 1,
        DropDownList = 5,
        Menu = 7,
        Separator = 8,
    };
    static bool isValidType(qint32 type);

    CommandTool(const QString& key, qint32 type, QObject* parent = nullptr);
    ~CommandTool() override;

    QString key() const { return mKey; }
    qint32 type() const { return mType; }

    QString caption() const { return mCaption; }
    void setCaption(const QString& caption);
    QString category() const { return mCategory; }
    void setCategory(const QString& category) { mCategory = category; }
    QString group() const { return mGroup; }
    void setGroup(const QString& group) { mGroup = group; }
    // Kept as given; the action shows it without surrounding blanks.
    QString toolTip() const { return mToolTip; }
    void setToolTip(const QString& toolTip);
    // Shown in the status bar while the pointer rests on the tool.
    QString description() const { return mDescription; }
    void setDescription(const QString& description) { mDescription = description; }
    bool isEnabled() const;
    void setEnabled(bool enabled);
    // A code of the command bar's shortcut table (CommandShortcuts); 0 is none.
    qint32 shortcut() const { return mShortcut; }
    void setShortcut(qint32 code);
    qint32 menuVisibility() const { return mMenuVisibility; }
    void setMenuVisibility(qint32 visibility) { mMenuVisibility = visibility; }
    bool recentlyUsed() const { return mRecentlyUsed; }
    void setRecentlyUsed(bool used) { mRecentlyUsed = used; }
    qint32 displayStyle() const { return mDisplayStyle; }
    void setDisplayStyle(qint32 style) { mDisplayStyle = style; }
    // The tick mark in menus.
    bool isChecked() const;
    void setChecked(bool checked);

    QIcon picture() const { return mPicture; }
    void setPicture(const QIcon& picture);
    QIcon pictureDown() const { return mPictureDown; }
    void setPictureDown(const QIcon& picture);
    QIcon pictureDisabled() const { return mPictureDisabled; }
    void setPictureDisabled(const QIcon& picture);
    QIcon pictureDownDisabled() const { return mPictureDownDisabled; }
    void setPictureDownDisabled(const QIcon& picture);

    QAction* action() const { return mAction; }
    // The band a menu tool drops down; null for other kinds.
    CommandBand* dropDownBand() const { return mDropDown; }
    // The list of a drop-down list tool; null for other kinds.
    QComboBox* comboBox() const { return mCombo; }
    // A drop-down list's visible label in front of it ("&Configurations"): it names the list for screen
    // readers and its mnemonic reaches the list from the keyboard. Empty: no label.
    void setLabel(const QString& text);
    QLabel* label() const { return mLabel; }

    // The caption as a menu shows it, with the mnemonic the bar chose; the caption itself is unchanged.
    void setDisplayText(const QString& text);

signals:
    void captionChanged();

private:
    void updateIcon();

    QString mKey;
    qint32 mType;
    QString mCaption;
    QString mCategory;
    QString mGroup;
    QString mToolTip;
    QString mDescription;
    qint32 mShortcut = 0;
    qint32 mMenuVisibility = 0;
    bool mRecentlyUsed = true;
    qint32 mDisplayStyle = 0;
    QIcon mPicture;
    QIcon mPictureDown;
    QIcon mPictureDisabled;
    QIcon mPictureDownDisabled;
    QAction* mAction = nullptr;
    CommandBand* mDropDown = nullptr;
    QComboBox* mCombo = nullptr;
    QLabel* mLabel = nullptr;
};
