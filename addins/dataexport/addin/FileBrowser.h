#pragma once

#include "FileNameField.h"

namespace LumoraDataExport {

// A file-name field with a browse button. Checking the name raises questions and complaints as signals,
// so the window that holds it decides how they reach the operator.
class FileBrowser : public FileNameField {
    Q_OBJECT

public:
    // What a name needs before it may be written to.
    enum class Check { Valid, Invalid, MissingFolder, Exists };
    // Looks at the name and the file system; nothing is changed.
    static Check check(const QString& fileName);

    explicit FileBrowser(QWidget* parent = nullptr);

    QString InitialSelection() const { return mInitialSelection; }
    void setInitialSelection(const QString& fileName) { mInitialSelection = fileName; }
    QString FileName() const;
    void setFileName(const QString& fileName);

    // True when the wizard may go on with the name: it is valid, its folder exists (or was created on
    // request), and an existing file may be overwritten.
    bool ValidateFileName();
    // The name with its extension replaced by the default extension.
    QString ChangeExtension(const QString& fileName) const;
    // The folder ready for a file name to be appended.
    static QString AddSeparator(const QString& folder);

signals:
    void CreateFolderQuery(const QString& folder, bool& create);
    void OverwriteQuery(const QString& fileName, bool& overwrite);
    void InvalidFileName();
    void InvalidPath();
    void Error(const QString& text, int number, const QString& description);

protected:
    void browse() override;

private:
    QString mInitialSelection;
};

}  // namespace LumoraDataExport
