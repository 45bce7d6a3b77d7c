#pragma once

#include <QString>

// The shell's application settings: the update web page and the brand from the installation, the
// language from the user.
class CAppConfig {
public:
    // The registry path every key of the shell is formed from.
    static QString GetBasePath();

    bool Load();
    // False when the language could not be stored.
    bool Save();

    QString WebsiteUpdate() const { return mWebsiteUpdate; }
    qint32 Vendor() const { return VendorFromText(mVendor); }
    qint32 LanguageCode() const { return LanguageFromText(mLanguage); }
    void setLanguageCode(qint32 language) { mLanguage = LanguageText(language); }
    // The proxy the user named for the update server ("Proxy" under the current user); empty for the
    // environment's or the system's.
    QString Proxy() const { return mProxy; }

    // The stored texts and what they stand for; whole-text comparisons, capitals ignored.
    static qint32 VendorFromText(const QString& text);
    static qint32 LanguageFromText(const QString& text);
    static QString LanguageText(qint32 language);

private:
    QString mWebsiteUpdate;
    QString mVendor;
    QString mLanguage;
    QString mProxy;
};
