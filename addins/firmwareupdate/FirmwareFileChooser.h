#pragma once

#include "FileNameField.h"

namespace LumoraFirmwareUpdate {

// A firmware file's name with a browse button. A name without a folder is taken from the chooser's folder.
class FirmwareFileChooser : public FileNameField {
    Q_OBJECT

public:
    explicit FirmwareFileChooser(QWidget* parent = nullptr);

    QString Folder() const { return mFolder; }
    void setFolder(const QString& folder) { mFolder = folder; }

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

protected:
    void browse() override;

private:
    QString mFolder;
};

}  // namespace LumoraFirmwareUpdate
