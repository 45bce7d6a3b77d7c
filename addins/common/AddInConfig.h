#pragma once

#include <QString>
#include <functional>

// What every add-in's settings hold alike: whether the welcome page is skipped and where the add-in's
// files go first. Each add-in's settings class adds its own values, its store and its path rules.
class AddInConfig {
public:
    // `controlHeld` tells whether a Control key is down as the settings load; `libraryFolder` is the folder
    // the add-in's library lies in, `documentsFolder` the user's documents (both for the default path).
    AddInConfig(std::function<bool()> controlHeld, QString libraryFolder, QString documentsFolder);

    bool SkipStep1() const { return mSkipStep1; }
    void setSkipStep1(bool on) { mSkipStep1 = on; }
    QString OutputPath() const { return mOutputPath; }

protected:
    // With a Control key held the welcome page shows again, whatever was stored.
    bool controlHeld() const { return mControlHeld && mControlHeld(); }
    const QString& libraryFolder() const { return mLibraryFolder; }
    const QString& documentsFolder() const { return mDocumentsFolder; }
    // Whether the library's folder exists and may be written (a portable copy).
    bool libraryFolderWritable() const;

    bool mSkipStep1 = false;
    QString mOutputPath;

private:
    std::function<bool()> mControlHeld;
    QString mLibraryFolder;
    QString mDocumentsFolder;
};
