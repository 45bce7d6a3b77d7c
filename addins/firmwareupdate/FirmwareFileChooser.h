#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace LumoraFirmwareUpdate {

// A firmware file's name with a browse button. A name without a folder is taken from the chooser's folder.
class FirmwareFileChooser : public QWidget {
    Q_OBJECT

public:
    explicit FirmwareFileChooser(QWidget* parent = nullptr);

    // "Firmware Files (*.fwb;*.a20)|*.fwb;*.a20" as a file dialog's filter.
    static QString dialogFilter(const QString& filter);

    QString Folder() const { return mFolder; }
    void setFolder(const QString& folder) { mFolder = folder; }
    QString DialogTitle() const { return mDialogTitle; }
    void setDialogTitle(const QString& title) { mDialogTitle = title; }
    QString Filter() const { return mFilter; }
    void setFilter(const QString& filter) { mFilter = filter; }
    QString DefaultExtension() const { return mDefaultExtension; }
    void setDefaultExtension(const QString& extension) { mDefaultExtension = extension; }
    void setButtonCaption(const QString& caption);

    // The name as typed or chosen.
    QString text() const;
    void setFileName(const QString& fileName);
    // The full name the text stands for.
    QString FileName() const;
    // The name without its folder, as shown to the operator.
    QString ShortName() const;
    // The folder of the full name.
    QString CurrentFolder() const;
    // Whether the name stands for an existing file.
    bool isUsable() const;

    QLineEdit* edit() const { return mEdit; }
    QPushButton* button() const { return mButton; }

    // Chooses a file (the browse button); a file dialog unless replaced (tests). Empty for none.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)>
        chooseFile;

signals:
    void FileNameChanged();
    void GotFocus();
    void LostFocus();

private:
    void browse();
    void focusMoved(QWidget* old, QWidget* now);

    QLineEdit* mEdit;
    QPushButton* mButton;
    QString mFolder;
    QString mDialogTitle;
    QString mFilter;
    QString mDefaultExtension;
};

}  // namespace LumoraFirmwareUpdate
