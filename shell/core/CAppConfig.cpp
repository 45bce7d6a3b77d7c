/*
 * Reads and writes the shell's registry settings, with the update page and vendor from the machine
 * key and the language and proxy from the user key. Converts the stored language and vendor texts
 * to codes and back.
 */
#include "CAppConfig.h"

#include "CRegistry.h"
#include "Language.h"

QString CAppConfig::GetBasePath() { return QStringLiteral("Software\\Tessaly GmbH\\Lumora"); }

bool CAppConfig::Load() {
    CRegistry registry;
    registry.setAutoCreateKey(true);
    // Installation values are read first, then the root switches to the user key for the user's
    // values; Load reports true whatever it found.
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setBasePath(GetBasePath());
    mWebsiteUpdate = registry.LoadString({}, QStringLiteral("WebsiteUpdate"), {});
    mVendor = registry.LoadString({}, QStringLiteral("Vendor"), {});
    registry.setRootKey(HKEY_CURRENT_USER);
    mLanguage = registry.LoadString({}, QStringLiteral("Language"), {});
    mProxy = registry.LoadString({}, QStringLiteral("Proxy"), {});
    return true;
}

bool CAppConfig::Save() {
    CRegistry registry;
    registry.setAutoCreateKey(true);
    registry.setRootKey(HKEY_CURRENT_USER);
    registry.setBasePath(GetBasePath());
    qint32 result = 0;
    // Only the language is written, passed through its code first, so an unknown stored text such
    // as "SPA" is saved as "ENG".
    registry.SaveString({}, QStringLiteral("Language"), LanguageText(LanguageCode()), &result);
    // Success needs the result to equal exactly both the access flag and the read-write flag
    // together.
    return result == (RES_KEY_ACCESS_SUCCESS | RES_KEY_READ_WRITE_SUCCESS);
}

qint32 CAppConfig::VendorFromText(const QString& text) {
    return text.toLower() == QLatin1String("quillon") ? 1 : 0;
}

qint32 CAppConfig::LanguageFromText(const QString& text) {
    const QString code = text.toUpper();
    if (code == QLatin1String("GER")) return LNG_GERMAN;
    if (code == QLatin1String("FRE")) return LNG_FRENCH;
    if (code == QLatin1String("ITA")) return LNG_ITALIAN;
    return LNG_ENGLISH;
}

QString CAppConfig::LanguageText(qint32 language) {
    switch (language) {
        case LNG_GERMAN:
            return QStringLiteral("GER");
        case LNG_FRENCH:
            return QStringLiteral("FRE");
        case LNG_ITALIAN:
            return QStringLiteral("ITA");
        default:
            return QStringLiteral("ENG");
    }
}
