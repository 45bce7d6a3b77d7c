#pragma once

#include "AddInConfig.h"

namespace LumoraDataExport {

// The export wizard's four settings in the current user's settings store.
class CAppConfig : public AddInConfig {
public:
    using AddInConfig::AddInConfig;

    static QString BasePath();
    // Where the first export goes: beside the library where that folder may be written (a portable copy),
    // else in the user's documents, since an installed library's folder is read-only.
    static QString DefaultOutputPath(const QString& libraryFolder, bool libraryFolderWritable,
                                     const QString& documentsFolder);
    // A stored path without the separator it may end with.
    static QString WithoutTrailingSeparator(const QString& path);

    // False when the store could not be read; the properties then hold the defaults.
    bool Load();
    // False when the store could not be written.
    bool Save();

    bool OpenExportFile() const { return mOpenExportFile; }
    void setOpenExportFile(bool on) { mOpenExportFile = on; }
    // 0 workbook, 1 text file.
    qint32 OutputFormat() const { return mOutputFormat; }
    void setOutputFormat(qint32 format) { mOutputFormat = format; }
    void setOutputPath(const QString& path) { mOutputPath = path; }

private:
    bool mOpenExportFile = true;
    qint32 mOutputFormat = 0;
};

}  // namespace LumoraDataExport
