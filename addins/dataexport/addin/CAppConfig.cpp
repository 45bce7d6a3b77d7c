/*
 * Reads and writes the export wizard's settings under the current user's key. Load reads all four
 * values and keeps them only when the store reported no error, and Save writes them in one
 * transaction. Booleans are written as -1 and 0 and read back as true for anything nonzero.
 */
#include "CAppConfig.h"

#include "AddInSettings.h"

namespace LumoraDataExport {

namespace {

// Booleans are stored as the numbers -1 and 0.
qint32 stored(bool on) { return on ? -1 : 0; }

CRegistry store() { return AddInSettings::store(HKEY_CURRENT_USER, CAppConfig::BasePath()); }

}  // namespace

QString CAppConfig::BasePath() {
    return QStringLiteral("Software\\Tessaly GmbH\\Lumora\\AddIns\\DataExport");
}

QString CAppConfig::WithoutTrailingSeparator(const QString& path) {
    // A path ending in a separator loses it, but a one-character path, such as a lone root
    // separator, is kept as it is.
    if (path.size() > 1 && AddInSettings::endsWithSeparator(path)) return path.chopped(1);
    return path;
}

QString CAppConfig::DefaultOutputPath(const QString& libraryFolder, bool libraryFolderWritable,
                                      const QString& documentsFolder) {
    return AddInSettings::defaultFolder(libraryFolder, libraryFolderWritable, documentsFolder,
                                        QStringLiteral("Data"));
}

bool CAppConfig::Load() {
    CRegistry registry = store();
    const QString fallback = DefaultOutputPath(libraryFolder(), libraryFolderWritable(), documentsFolder());
    // Holding Control while the settings load ignores a stored SkipStep1, so the first step is
    // shown again.
    const bool skip = !controlHeld() && registry.LoadLong({}, QStringLiteral("SkipStep1"), 0) != 0;
    // A missing value defaults to -1, so the file is opened after an export unless 0 was stored.
    const bool open = registry.LoadLong({}, QStringLiteral("OpenExportFile"), -1) != 0;
    const qint32 format = registry.LoadLong({}, QStringLiteral("OutputFormat"), 0);
    const QString path = registry.LoadString({}, QStringLiteral("OutputPath"), fallback);
    // Values go into locals first and into the members only after this check, so a failed read
    // never leaves the object half updated.
    if (!registry.LastError().isEmpty()) {
        // What an unreadable store gives back is no setting; the wizard goes on with the defaults.
        mSkipStep1 = false;
        mOpenExportFile = true;
        mOutputFormat = 0;
        mOutputPath = fallback;
        return false;
    }
    mSkipStep1 = skip;
    mOpenExportFile = open;
    mOutputFormat = format;
    mOutputPath = WithoutTrailingSeparator(path);
    return true;
}

bool CAppConfig::Save() {
    CRegistry registry = store();
    // One transaction: the four values are stored together or not at all.
    if (!registry.BeginTransaction(true)) return false;
    registry.SaveLong({}, QStringLiteral("SkipStep1"), stored(mSkipStep1));
    registry.SaveLong({}, QStringLiteral("OpenExportFile"), stored(mOpenExportFile));
    registry.SaveLong({}, QStringLiteral("OutputFormat"), mOutputFormat);
    registry.SaveString({}, QStringLiteral("OutputPath"), mOutputPath);
    return registry.CommitTransaction();
}

}  // namespace LumoraDataExport
