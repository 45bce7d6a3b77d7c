#pragma once

#include <QString>
#include <functional>

namespace LumoraFirmwareUpdate {

// The firmware wizard's settings: two of the current user's, and the update service's address, which only
// the installer writes into the machine's settings.
class CAppConfig {
public:
    // `controlHeld` tells whether a Control key is down as the settings load; `libraryFolder` is the folder
    // the add-in's library lies in, `documentsFolder` the user's documents (both for the default path).
    CAppConfig(std::function<bool()> controlHeld, QString libraryFolder, QString documentsFolder);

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

    bool SkipStep1() const { return mSkipStep1; }
    void setSkipStep1(bool on) { mSkipStep1 = on; }
    QString OutputPath() const { return mOutputPath; }
    void setOutputPath(const QString& path) { mOutputPath = WithTrailingSeparator(path); }
    QString LiveUpdateURL() const { return mLiveUpdateURL; }

private:
    std::function<bool()> mControlHeld;
    QString mLibraryFolder;
    QString mDocumentsFolder;
    bool mSkipStep1 = false;
    QString mOutputPath;
    QString mLiveUpdateURL;
};

}  // namespace LumoraFirmwareUpdate
