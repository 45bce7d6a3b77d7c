#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace LumoraDataExport {

// A file-name field with a browse button. Checking the name raises questions and complaints as signals,
// so the window that holds it decides how they reach the operator.
class FileBrowser : public QWidget {
    Q_OBJECT

public:
    // What a name needs before it may be written to.
    enum class Check { Valid, Invalid, MissingFolder, Exists };
    // Looks at the name and the file system; nothing is changed.
    static Check check(const QString& fileName);
    // "Excel Files (*.xlsx)|*.xlsx|All Files (*.*)|*.*" as a file dialog's filter.
    static QString dialogFilter(const QString& filter);

    explicit FileBrowser(QWidget* parent = nullptr);

    QString ButtonCaption() const;
    void setButtonCaption(const QString& caption);
    QString DialogTitle() const { return mDialogTitle; }
    void setDialogTitle(const QString& title) { mDialogTitle = title; }
    QString InitialSelection() const { return mInitialSelection; }
    void setInitialSelection(const QString& fileName) { mInitialSelection = fileName; }
    QString Filter() const { return mFilter; }
    void setFilter(const QString& filter) { mFilter = filter; }
    QString DefaultExtension() const { return mDefaultExtension; }
    void setDefaultExtension(const QString& extension) { mDefaultExtension = extension; }
    QString FileName() const;
    void setFileName(const QString& fileName);

    // True when the wizard may go on with the name: it is valid, its folder exists (or was created on
    // request), and an existing file may be overwritten.
    bool ValidateFileName();
    // The name with its extension replaced by the default extension.
    QString ChangeExtension(const QString& fileName) const;
    // The folder ready for a file name to be appended.
    static QString AddSeparator(const QString& folder);

    QLineEdit* edit() const { return mEdit; }
    QPushButton* button() const { return mButton; }

    // Chooses a file (the browse button); a file dialog unless replaced (tests). Empty for none.
    std::function<QString(QWidget* parent, const QString& title, const QString& initial,
                          const QString& filter)>
        chooseFile;

signals:
    void FileNameChanged();
    void CreateFolderQuery(const QString& folder, bool& create);
    void OverwriteQuery(const QString& fileName, bool& overwrite);
    void InvalidFileName();
    void InvalidPath();
    void Error(const QString& text, int number, const QString& description);
    void GotFocus();
    void LostFocus();

private:
    void browse();
    void focusMoved(QWidget* old, QWidget* now);

    QLineEdit* mEdit;
    QPushButton* mButton;
    QString mDialogTitle;
    QString mInitialSelection;
    QString mFilter;
    QString mDefaultExtension;
};

}  // namespace LumoraDataExport
