#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "lumoralibwidgets_export.h"

class CommandBand;
class CommandBar;
class CommandTool;

// Builds menus and toolbars on a command bar from simple calls, shows a tool's description in the status
// bar while the pointer rests on it, keeps a list of open windows in a menu and saves or restores the
// arrangement of the bars as text. No error leaves a member: it is kept in LastError() (and signalled),
// and the member returns null, empty or nothing.
class LUMORALIBWIDGETS_EXPORT CActiveToolbar : public QObject {
    Q_OBJECT
public:
    enum ACTIVE_TOOLBAR_ERROR : qint32 {
        ATE_NO_TBR_REFERENCE = -2147221503,
        ATE_NO_SBR_REFERENCE = -2147221502,
        ATE_NO_MENU_TOOL = -2147221501,
    };
    static QString errorDescription(qint32 error);

    // What AddTool takes besides parent, key, type and caption. A null picture is one not passed.
    struct ToolOptions {
        QString strCategory;
        QString strGroup;
        QString strToolTip;
        QString strDescription;
        bool blnEnabled = true;
        qint32 enmShortcut = 0;
        qint32 enmMenuVisibility = 0;
        bool blnRecentlyUsed = true;
        qint32 enmDisplayStyle = 0;
        qint32 intIndex = -1;
        QIcon Picture;
        QIcon PictureDown;
        QIcon PictureDisabled;
        QIcon PictureDownDisabled;
    };

    explicit CActiveToolbar(QObject* parent = nullptr);
    ~CActiveToolbar() override;

    void setActiveToolBar(CommandBar* bar);
    CommandBar* ActiveToolBar() const { return mBar; }
    // Anything but a QStatusBar is refused with ATE_NO_SBR_REFERENCE and changes nothing.
    void setStatusBar(QObject* pobjStatusbar);
    QStatusBar* StatusBar() const { return mStatusBar; }
    CommandTool* AddTool(const QString& strParent, const QString& strKey, qint32 ssType,
                         const QString& strCaption);
    CommandTool* AddTool(const QString& strParent, const QString& strKey, qint32 ssType,
                         const QString& strCaption, const ToolOptions& options);
    // An empty element of the key lists marks a separator before the next tool.
    void MenuAddTool(const QString& strMenuID, const QStringList& vntToolsID);
    void AddSeparator(const QString& strParent, const QString& strKey, const QString& strCategory = QString(),
                      const QString& strGroup = QString(), qint32 intIndex = -1);
    CommandBand* AddToolbar(const QString& strKey, const QString& strname, bool blnVisible,
                            bool blnAllowHiding, qint32 lngRow, qint32 lngColumn, qint32 enmDockedFlag,
                            qint32 enmDockedStatus, const QStringList& vntToolsID = QStringList());
    CommandBand* AddMenubar(const QString& strKey, const QString& strname, qint32 lngRow, qint32 lngColumn,
                            qint32 enmDockedFlag, qint32 enmDockedStatus,
                            const QStringList& vntToolsID = QStringList());
    void setWindowListMenu(const QString& menuKey);
    QString WindowListMenu() const { return mWindowListMenu; }
    void WindowListAdd(QWidget* pForm);
    void WindowListRemove(QWidget* pForm);
    void WindowListClear();
    QString GetLayout();
    void SetLayout(const QString& strLayout);

    // The error of the last member called; 0 when it succeeded.
    qint32 LastError() const { return mLastError; }
    QString LastErrorDescription() const { return mLastErrorDescription; }
    // The number of windows in the window list.
    qint32 WindowCount() const { return mWindowCount; }
    // The key of a window's entry in the window list.
    static QString windowKey(const QWidget* form);

signals:
    void ShowDescription();
    void HideDescription();
    void Error(qint32 number, const QString& description);

private:
    void clearError();
    void raise(qint32 number);
    void raiseControlError();
    bool checkBar();
    CommandBand* buildBand(qint32 bandType, const QString& strKey, const QString& strname, bool blnVisible,
                           bool blnAllowHiding, qint32 lngRow, qint32 lngColumn, qint32 enmDockedFlag,
                           qint32 enmDockedStatus, const QStringList& vntToolsID);
    void addTools(CommandBand* band, const QStringList& vntToolsID);
    void toolEnter(CommandTool* tool);
    void toolExit();
    void toolClick(CommandTool* tool);
    CommandBand* windowListBand() const;
    void removeWindowListSeparatorIfAlone();

    QPointer<CommandBar> mBar;
    QPointer<QStatusBar> mStatusBar;
    qint32 mSavedStyle = -1;
    QString mSavedText;
    QString mWindowListMenu;
    qint32 mWindowCount = 0;
    bool mUpdating = false;
    QHash<QString, QPointer<QWidget>> mWindows;
    qint32 mLastError = 0;
    QString mLastErrorDescription;
};
