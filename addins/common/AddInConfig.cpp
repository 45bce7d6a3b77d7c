/*
 * Holds the settings values every add-in shares; the Control-key test is kept as a callable and
 * asked each time it is needed.
 */
#include "AddInConfig.h"

#include "AddInSettings.h"

AddInConfig::AddInConfig(std::function<bool()> controlHeld, QString libraryFolder, QString documentsFolder)
    : mControlHeld(std::move(controlHeld)),
      mLibraryFolder(std::move(libraryFolder)),
      mDocumentsFolder(std::move(documentsFolder)) {}

// Checked on every call, so the answer follows the folder's state at that moment.
bool AddInConfig::libraryFolderWritable() const { return AddInSettings::isWritableFolder(mLibraryFolder); }
