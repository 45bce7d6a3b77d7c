#include "CliSettings.h"

#include "CAppConfig.h"
#include "CRegistry.h"
#include "Language.h"

namespace CliSettings {

namespace {

// Reads one value without creating anything: a command that only reads leaves the store as it is.
QString load(REG_ROOT_KEY root, const QString& path, const QString& name) {
    CRegistry registry;
    registry.setAutoCreateKey(false);
    registry.setRootKey(root);
    registry.setBasePath(path);
    return registry.LoadString({}, name, {});
}

}  // namespace

const QStringList& codes() {
    static const QStringList list{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"),
                                  QStringLiteral("it")};
    return list;
}

std::optional<qint32> fromCode(const QString& code) {
    const qsizetype at = codes().indexOf(code.toLower());
    if (at < 0) return std::nullopt;
    return static_cast<qint32>(LNG_GERMAN + 1000 * at);
}

qint32 choose(const QString& asked, const QString& stored, const QLocale& system) {
    if (const auto language = fromCode(asked)) return *language;
    // The shell reads any stored text it does not know as English, and so does the command line.
    if (!stored.trimmed().isEmpty()) return CAppConfig::LanguageFromText(stored.trimmed());
    switch (system.language()) {
        case QLocale::German:
            return LNG_GERMAN;
        case QLocale::French:
            return LNG_FRENCH;
        case QLocale::Italian:
            return LNG_ITALIAN;
        default:
            return LNG_ENGLISH;
    }
}

QString storedLanguage() {
    return load(HKEY_CURRENT_USER, CAppConfig::GetBasePath(), QStringLiteral("Language"));
}

QString storedUpdateAddress() {
    // Where the firmware update add-in finds it; only the installer writes it.
    return load(HKEY_LOCAL_MACHINE, CAppConfig::GetBasePath() + QStringLiteral("\\AddIns\\FirmwareUpdate"),
                QStringLiteral("LiveUpdateURL"));
}

QString storedArchiveConnection() {
    return load(HKEY_CURRENT_USER, CAppConfig::GetBasePath(), QStringLiteral("ArchiveConnection"));
}

}  // namespace CliSettings
