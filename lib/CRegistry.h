#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "RegistryTypes.h"
#include "lumoralib_export.h"

// The settings store every component reads and writes its settings through: a root key and a base
// path, then single named values. Nothing is kept between calls; each operation opens what it needs
// and closes it again, unless the calls are made inside a transaction.
class RegistryStore;

class LUMORALIB_EXPORT CRegistry {
public:
    CRegistry() = default;

    bool AutoDeleteKey() const { return mAutoDeleteKey; }
    void setAutoDeleteKey(bool on) { mAutoDeleteKey = on; }
    // Kept for callers; the store has no use for them (the per-call defaults stand for their initial values).
    REG_OPTION KeyOption() const { return mKeyOption; }
    void setKeyOption(REG_OPTION option) { mKeyOption = option; }
    REG_SECURITY_TYPE KeySecurity() const { return mKeySecurity; }
    void setKeySecurity(REG_SECURITY_TYPE security) { mKeySecurity = security; }
    QString BasePath() const { return mBasePath; }
    void setBasePath(const QString& path) { mBasePath = path; }
    REG_ROOT_KEY RootKey() const { return mRootKey; }
    void setRootKey(REG_ROOT_KEY root) { mRootKey = root; }
    bool AutoCreateKey() const { return mAutoCreateKey; }
    void setAutoCreateKey(bool on) { mAutoCreateKey = on; }

    // `enmResult`, when given, is never cleared first: a key that cannot be reached leaves it as it was.
    bool SaveString(const QString& strKey, const QString& strValueName, const QString& strValue,
                    qint32* enmResult = nullptr, REG_OPTION enmRegistryOption = REG_USE_DEFAULT,
                    REG_SECURITY_TYPE enmKeySecurity = KEY_USE_DEFAULT,
                    CHOICE enmAutoDeleteKey = CHOICE_USE_DEFAULT);
    QString LoadString(const QString& strKey, const QString& strValueName, const QString& strDefaultValue,
                       qint32* enmResult = nullptr, REG_OPTION enmRegistryOption = REG_USE_DEFAULT,
                       REG_SECURITY_TYPE enmKeySecurity = KEY_USE_DEFAULT,
                       CHOICE enmAutoCreateKey = CHOICE_USE_DEFAULT);
    bool SaveLong(const QString& strKey, const QString& strValueName, qint32 lngValue,
                  qint32* enmResult = nullptr, REG_OPTION enmRegistryOption = REG_USE_DEFAULT,
                  REG_SECURITY_TYPE enmKeySecurity = KEY_USE_DEFAULT,
                  CHOICE enmAutoDeleteKey = CHOICE_USE_DEFAULT);
    qint32 LoadLong(const QString& strKey, const QString& strValueName, qint32 lngDefaultValue,
                    qint32* enmResult = nullptr, REG_OPTION enmRegistryOption = REG_USE_DEFAULT,
                    REG_SECURITY_TYPE enmKeySecurity = KEY_USE_DEFAULT,
                    CHOICE enmAutoCreateKey = CHOICE_USE_DEFAULT);
    // Refuses a key that still has sub-keys.
    bool DeleteKey(const QString& strKey);
    // On success `pstrKey` holds one name per sub-key; without sub-keys it is left as it was.
    bool GetSubKeys(const QString& strKey, QStringList& pstrKey);

    // Until the transaction ends, the operations on this object's root key all work on one reading of
    // the store. With `forWriting` the store stays locked against other programs from this reading to
    // CommitTransaction, which stores every change at once, or nothing: a list of values is saved
    // as one, and a batch of loads or saves reads and writes the settings once instead of per value.
    // False (see LastError) when the store cannot be read; a store that cannot be written still
    // opens, and its commit fails.
    bool BeginTransaction(bool forWriting);
    // False (see LastError) when the changes could not be stored; then none of them is.
    bool CommitTransaction();
    // Drops the changes made since BeginTransaction.
    void RollbackTransaction();
    bool InTransaction() const { return mTransaction != nullptr; }
    // Why the last operation or transaction could not read or store the settings, naming the file
    // and the reason; empty when nothing failed in the store.
    QString LastError() const { return mLastError; }

private:
    struct Loaded;
    std::shared_ptr<RegistryStore> openStore(bool forWriting, bool& own);
    bool stored(RegistryStore& store, bool own);
    QString keyPath(const QString& strKey) const;
    bool save(const QString& strKey, const QString& name, qint32 type, const QString& text, qint32 number,
              qint32* enmResult, REG_SECURITY_TYPE security, CHOICE autoDelete);
    Loaded load(const QString& strKey, const QString& name, qint32 type, const QString& text, qint32 number,
                qint32* enmResult, REG_SECURITY_TYPE security, CHOICE autoCreate);

    QString mBasePath;
    REG_ROOT_KEY mRootKey = HKEY_CURRENT_USER;
    REG_OPTION mKeyOption = REG_OPTION_NON_VOLATILE;
    REG_SECURITY_TYPE mKeySecurity = KEY_ALL_ACCESS;
    bool mAutoCreateKey = true;
    bool mAutoDeleteKey = false;
    std::shared_ptr<RegistryStore> mTransaction;
    QString mLastError;
};
