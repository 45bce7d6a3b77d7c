/*
 * Pairs each tool with one QAction chosen by type: a Menu tool uses its drop-down band's menu
 * action, a DropDownList wraps a hidden label and a combo box in a QWidgetAction, and other types
 * get a plain QAction. Setters keep caption, tooltip, shortcut code and pictures and push them to
 * the action and, for a list, to its widgets. setDisplayText changes only what is shown, so the
 * bar can show a mnemonic form without touching the stored caption. updateIcon merges the four
 * pictures into one icon.
 */
#include "CommandTool.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <QWidgetAction>

#include "Mnemonics.h"

#include "CommandBand.h"
#include "CommandShortcuts.h"

bool CommandTool::isValidType(qint32 type) {
    // CommandBar::addTool refuses any other type with CBE_INVALID_VALUE.
    return type == Button || type == DropDownList || type == Menu || type == Separator;
}

CommandTool::CommandTool(const QString& key, qint32 type, QObject* parent)
    : QObject(parent), mKey(key), mType(type) {
    switch (type) {
        case Menu:
            mDropDown = new CommandBand(key, CommandBand::Popup, this);
            // The menu's own action opens it from a menu bar, a menu or a toolbar alike.
            mAction = mDropDown->menu()->menuAction();
            break;
        case DropDownList: {
            auto* widgetAction = new QWidgetAction(this);
            mCombo = new QComboBox();
            mCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // The list is at least 18 characters wide.
            mCombo->setMinimumContentsLength(18);
            auto* holder = new QWidget;
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            mLabel = new QLabel;
            mLabel->setBuddy(mCombo);
            mLabel->hide();
            row->addWidget(mLabel);
            row->addWidget(mCombo);
            // The action owns the list from here on.
            widgetAction->setDefaultWidget(holder);
            mAction = widgetAction;
            break;
        }
        default:
            mAction = new QAction(this);
            mAction->setSeparator(type == Separator);
            break;
    }
    mAction->setObjectName(key);
}

CommandTool::~CommandTool() {
    if (mType != Menu) {
        // Deleting a non-menu action takes it off every widget showing it.
        delete mAction;
        return;
    }
    // A menu's action belongs to its menu, which its band deletes later: it leaves the bars now.
    for (QObject* holder : mAction->associatedObjects()) {
        if (auto* widget = qobject_cast<QWidget*>(holder)) widget->removeAction(mAction);
    }
}

void CommandTool::setCaption(const QString& caption) {
    mCaption = caption;
    setDisplayText(caption);
    if (mCombo) {
        QString name = caption;
        // Every '&' is removed for the accessible name, so "&Server" gives "Server".
        name.remove(QLatin1Char('&'));
        mCombo->setAccessibleName(name);
    }
    // The bar answers by renewing display texts, which can replace the text just set when
    // mnemonics are on.
    emit captionChanged();
}

void CommandTool::setLabel(const QString& text) {
    // Only a DropDownList has a label; an empty text hides it and keeps the previous accessible
    // name.
    if (!mLabel) return;
    mLabel->setText(text);
    mLabel->setVisible(!text.isEmpty());
    if (!text.isEmpty()) mCombo->setAccessibleName(withoutMnemonic(text));
}

void CommandTool::setDisplayText(const QString& text) {
    mAction->setText(text);
    // A menu tool's title follows too, so the menu shows the same text as its action.
    if (mDropDown) mDropDown->menu()->setTitle(text);
}

void CommandTool::setToolTip(const QString& toolTip) {
    mToolTip = toolTip;
    // The stored tooltip keeps its spaces; the action gets it trimmed, so "  Open  " shows "Open".
    mAction->setToolTip(toolTip.trimmed());
}

bool CommandTool::isEnabled() const { return mAction->isEnabled(); }

void CommandTool::setEnabled(bool enabled) {
    // The embedded list and its label are disabled along with the action.
    mAction->setEnabled(enabled);
    if (mCombo) mCombo->setEnabled(enabled);
    if (mLabel) mLabel->setEnabled(enabled);
}

void CommandTool::setShortcut(qint32 code) {
    mShortcut = code;
    // Code 0 or an unknown code clears the shortcut but is still kept.
    mAction->setShortcut(commandShortcutKeys(code));
}

bool CommandTool::isChecked() const { return mAction->isChecked(); }

void CommandTool::setChecked(bool checked) {
    // A tool becomes checkable the first time it is checked and stays so; unchecking a tool never
    // checked leaves it plain.
    if (checked) mAction->setCheckable(true);
    mAction->setChecked(checked);
}

void CommandTool::setPicture(const QIcon& picture) {
    mPicture = picture;
    updateIcon();
}

void CommandTool::setPictureDown(const QIcon& picture) {
    mPictureDown = picture;
    updateIcon();
}

void CommandTool::setPictureDisabled(const QIcon& picture) {
    mPictureDisabled = picture;
    updateIcon();
}

void CommandTool::setPictureDownDisabled(const QIcon& picture) {
    mPictureDownDisabled = picture;
    updateIcon();
}

void CommandTool::updateIcon() {
    // One icon with a picture per state; a state without its own picture is drawn from the normal one.
    QIcon icon;
    const auto add = [&icon](const QIcon& source, QIcon::Mode mode, QIcon::State state) {
        if (source.isNull()) return;
        // Each available size of a picture is copied into the merged icon under its mode and
        // state.
        for (const QSize& size : source.availableSizes()) icon.addPixmap(source.pixmap(size), mode, state);
    };
    // With only the normal picture given it is used as it is, so Qt draws the other states from
    // it.
    if (mPictureDown.isNull() && mPictureDisabled.isNull() && mPictureDownDisabled.isNull()) {
        icon = mPicture;
    } else {
        add(mPicture, QIcon::Normal, QIcon::Off);
        add(mPictureDown, QIcon::Normal, QIcon::On);
        add(mPictureDisabled, QIcon::Disabled, QIcon::Off);
        add(mPictureDownDisabled, QIcon::Disabled, QIcon::On);
    }
    mAction->setIcon(icon);
}
