/*
 * Reads and writes the wizard's settings under one base path. Skip-welcome and the firmware folder
 * come from the current user's store. The update address comes only from the machine store and is
 * read but never written back.
 */
#include "CAppConfig.h"

#include "AddInSettings.h"

namespace LumoraFirmwareUpdate {

namespace {

// Every store of the wizard opens at the same base path, under either root.
CRegistry store(REG_ROOT_KEY root) { return AddInSettings::store(root, CAppConfig::BasePath()); }

}  // namespace

QString CAppConfig::BasePath() {
    return QStringLiteral("Software\\Tessaly GmbH\\Lumora\\AddIns\\FirmwareUpdate");
}

// Either separator counts as already present, so a path ending in a backslash gets no slash added.
QString CAppConfig::WithTrailingSeparator(const QString& path) {
    if (AddInSettings::endsWithSeparator(path)) return path;
    return path + QLatin1Char('/');
}

QString CAppConfig::DefaultOutputPath(const QString& libraryFolder, bool libraryFolderWritable,
                                      const QString& documentsFolder) {
    return WithTrailingSeparator(AddInSettings::defaultFolder(libraryFolder, libraryFolderWritable,
                                                              documentsFolder, QStringLiteral("Firmware")));
}

bool CAppConfig::Load() {
    CRegistry user = store(HKEY_CURRENT_USER);
    // While Control is held the stored value is not read, so the welcome page shows even when it
    // was set to be skipped; the property keeps the value it had. Any stored number other than 0
    // means skip.
    if (!controlHeld()) mSkipStep1 = user.LoadLong({}, QStringLiteral("SkipStep1"), 0) != 0;
    const QString fallback = DefaultOutputPath(libraryFolder(), libraryFolderWritable(), documentsFolder());
    QString path = user.LoadString({}, QStringLiteral("OutputPath"), fallback);
    // A value stored but empty counts as missing, so the wizard never works in an unnamed folder.
    if (path.isEmpty()) path = fallback;
    mOutputPath = WithTrailingSeparator(path);
    // Taken before the machine store is opened, so the result reports each store's reading on its
    // own.
    const bool userRead = user.LastError().isEmpty();

    // Written by the installer for every user; never read from the user's own settings.
    CRegistry machine = store(HKEY_LOCAL_MACHINE);
    // Reading must not create the installer's key where it is missing; the address then stays
    // empty.
    machine.setAutoCreateKey(false);
    mLiveUpdateURL = machine.LoadString({}, QStringLiteral("LiveUpdateURL"), QString());
    return userRead && machine.LastError().isEmpty();
}

bool CAppConfig::Save() {
    CRegistry registry = store(HKEY_CURRENT_USER);
    // One transaction: both values are stored together or not at all.
    if (!registry.BeginTransaction(true)) return false;
    // True is stored as -1; Load reads any value other than 0 as true.
    registry.SaveLong({}, QStringLiteral("SkipStep1"), mSkipStep1 ? -1 : 0);
    registry.SaveString({}, QStringLiteral("OutputPath"), mOutputPath);
    return registry.CommitTransaction();
}

}  // namespace LumoraFirmwareUpdate
