#pragma once

#include "AddInConfig.h"

namespace LumoraFirmwareUpdate {

// The firmware wizard's settings: two of the current user's, and the update service's address, which only
// the installer writes into the machine's settings.
class CAppConfig : public AddInConfig {
public:
    using AddInConfig::AddInConfig;

    static QString BasePath();
    // Where firmware files are looked for and stored first: beside the library where that folder may be
    // written (a portable copy), else in the user's documents, since an installed library's folder is
    // read-only. Always ends with a separator.
    static QString DefaultOutputPath(const QString& libraryFolder, bool libraryFolderWritable,
                                     const QString& documentsFolder);
    // The folder ready for a file name to be appended.
    static QString WithTrailingSeparator(const QString& path);

    // False when a store could not be read; the properties then hold what was read and the defaults.
    bool Load();
    // False when the store could not be written. The address is never written.
    bool Save();

    void setOutputPath(const QString& path) { mOutputPath = WithTrailingSeparator(path); }
    QString LiveUpdateURL() const { return mLiveUpdateURL; }

private:
    QString mLiveUpdateURL;
};

}  // namespace LumoraFirmwareUpdate
