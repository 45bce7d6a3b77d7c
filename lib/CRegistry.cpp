/*
 * Reads and writes named text and number values under keys of a RegistryStore, with key paths
 * built from the base path and opened on the object's root key. SaveString, SaveLong, LoadString
 * and LoadLong pass through save and load, which reach a store through openStore: the running
 * transaction's store when it was begun on the same root, otherwise a store made for that call
 * alone, which stored() commits at the end. Loads and listings first look with a reading store and
 * reopen for writing only when a missing key or default value must be stored. Errors from the
 * store are kept in mLastError, and the save, load, delete and listing calls turn exceptions into
 * false, an empty text or zero.
 */
#include "CRegistry.h"

#include <QLocale>
#include <cmath>
#include <optional>

#include "RegistryStore.h"

namespace {

// Leading and trailing backslashes go; a text of fewer than two characters is kept as it is.
QString stripped(const QString& text) {
    // A one-character text, even a lone backslash, comes back unchanged; otherwise `\a\b\` becomes
    // `a\b`.
    if (text.size() < 2) return text;
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char('\\')) ++first;
    while (last > first && text[last - 1] == QLatin1Char('\\')) --last;
    return text.mid(first, last - first);
}

// CHOICE_DO always applies the option and CHOICE_USE_DEFAULT defers to the object's property; any
// other choice does not apply it.
bool calls(CHOICE choice, bool property) {
    return choice == CHOICE_DO || (choice == CHOICE_USE_DEFAULT && property);
}

// KEY_USE_DEFAULT means full access; any other value is the mask tested against KEY_SET_VALUE and
// KEY_QUERY_VALUE.
qint32 rights(REG_SECURITY_TYPE security) { return security == KEY_USE_DEFAULT ? KEY_ALL_ACCESS : security; }

// A stored text read as a number: a decimal number, the fraction rounded half to even; none when the
// text is no number or does not fit.
std::optional<qint32> textAsNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    // The C locale keeps a dot as the decimal point whatever the user's locale.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    double whole = std::floor(value);
    const double fraction = value - whole;
    // 2.5 stays 2 because its whole part is even, 3.5 becomes 4, and -2.5 floors to -3 with
    // fraction 0.5, which is odd, so it becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    // The range is checked after rounding: 2147483647.5 rounds to 2147483648 and gives none.
    if (whole < -2147483648.0 || whole > 2147483647.0) return std::nullopt;
    return static_cast<qint32>(whole);
}

// A stored text ends at its first zero character.
QString textUpToZero(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

}  // namespace

// The outcome of load: open when the key existed or was created and kept, create when
// auto-creation applied, defaultStored when the default was written and stored, and value when one
// was read.
struct CRegistry::Loaded {
    bool open = false;
    bool create = false;
    bool defaultStored = false;
    std::optional<RegistryValue> value;
};

// An empty part leaves the other alone; base `Software\X\` with key `\Y` gives `Software\X\Y`.
QString CRegistry::keyPath(const QString& strKey) const {
    const QString base = stripped(mBasePath);
    const QString key = stripped(strKey);
    if (base.isEmpty()) return key;
    if (key.isEmpty()) return base;
    return base + QLatin1Char('\\') + key;
}

// A transaction begun on another root key is passed over for a store of this call's own; own false
// tells callers not to commit a transaction's store themselves.
std::shared_ptr<RegistryStore> CRegistry::openStore(bool forWriting, bool& own) {
    if (mTransaction && mTransaction->root() == mRootKey) {
        own = false;
        return mTransaction;
    }
    own = true;
    return std::make_shared<RegistryStore>(mRootKey, forWriting);
}

bool CRegistry::stored(RegistryStore& store, bool own) {
    // Inside a transaction a change counts as stored when the transaction can store it; its commit
    // tells whether it was.
    const bool done = own ? store.commit() : store.isWritable();
    if (!done) mLastError = store.error();
    return done;
}

bool CRegistry::save(const QString& strKey, const QString& name, qint32 type, const QString& text,
                     qint32 number, qint32* enmResult, REG_SECURITY_TYPE security, CHOICE autoDelete) {
    try {
        mLastError.clear();
        bool own = true;
        const auto store = openStore(true, own);
        const auto key = RegistryStore::splitPath(keyPath(strKey));
        // The error is taken only from a store that failed to open, so a path that splitPath
        // rejects leaves mLastError empty.
        if (!store->isOpen()) mLastError = store->error();
        if (!store->isOpen() || !key) return false;
        // A save creates a missing key whatever AutoCreateKey says.
        const bool existed = store->keyExists(*key);
        if (!existed) store->createKey(*key);
        // A text is empty when it has no characters and a number when it is zero; only an empty
        // value can be removed instead of stored.
        const bool empty = type == REG_SZ ? text.isEmpty() : number == 0;
        const bool remove = empty && calls(autoDelete, mAutoDeleteKey);
        bool done = false;
        // Without set-value rights nothing is written, yet the call still succeeds, with only
        // RES_KEY_ACCESS_SUCCESS, once the key exists.
        if (rights(security) & KEY_SET_VALUE) {
            if (remove) {
                done = store->removeValue(*key, name);
            } else {
                store->setValue(*key, name, {type, textUpToZero(text), number});
                done = true;
            }
        }
        const bool isStored = stored(*store, own);
        // A key this call created that could not be stored fails the save; an existing key reports
        // success even when the write was not stored, with only the access flag set.
        if (!existed && !isStored) return false;
        if (enmResult) {
            *enmResult = RES_KEY_ACCESS_SUCCESS;
            if (done && isStored) *enmResult |= remove ? RES_KEY_DELETE_SUCCESS : RES_KEY_READ_WRITE_SUCCESS;
        }
        return true;
    } catch (...) {
        // Any exception while saving gives false, leaving mLastError as it stood.
        return false;
    }
}

CRegistry::Loaded CRegistry::load(const QString& strKey, const QString& name, qint32 type,
                                  const QString& text, qint32 number, qint32* enmResult,
                                  REG_SECURITY_TYPE security, CHOICE autoCreate) {
    mLastError.clear();
    const auto key = RegistryStore::splitPath(keyPath(strKey));
    // A path that splitPath rejects gives a closed result, which the loaders turn into an empty
    // text or zero.
    if (!key) return {};
    // create decides both whether a missing key is made and whether a missing value is given the
    // default.
    const bool create = calls(autoCreate, mAutoCreateKey);
    const qint32 allowed = rights(security);
    // Most loads find their value and need no lock; only storing a default takes it, and then the
    // question is asked again of the file as it is under the lock. A transaction has one store for both.
    for (const bool forWriting : {false, true}) {
        bool own = true;
        const auto store = openStore(forWriting, own);
        if (!store->isOpen()) {
            mLastError = store->error();
            return {};
        }
        Loaded out;
        out.create = create;
        const bool existed = store->keyExists(*key);
        // Without auto-creation a missing key returns with open false.
        if (!existed && !create) return out;
        if (existed && (allowed & KEY_QUERY_VALUE)) out.value = store->value(*key, name);
        const bool storeDefault = !out.value && create && (allowed & KEY_SET_VALUE);
        // On the reading pass, a store of the call's own that would have to write is dropped and
        // the writing pass reads key and value afresh; a transaction's store carries on at once,
        // since own is false.
        if ((!existed || storeDefault) && own && !forWriting) continue;
        if (!existed) store->createKey(*key);
        if (storeDefault) store->setValue(*key, name, {type, textUpToZero(text), number});
        const bool isStored = stored(*store, own);
        // As in save, a key that had to be created but was not stored leaves open false.
        if (!existed && !isStored) return out;
        out.open = true;
        // For an existing key open is true even when storing the default failed; defaultStored
        // then stays false.
        out.defaultStored = storeDefault && isStored;
        if (enmResult) {
            *enmResult = RES_KEY_ACCESS_SUCCESS;
            if (out.value || out.defaultStored) *enmResult |= RES_KEY_READ_WRITE_SUCCESS;
        }
        return out;
    }
    return {};
}

bool CRegistry::SaveString(const QString& strKey, const QString& strValueName, const QString& strValue,
                           qint32* enmResult, REG_OPTION enmRegistryOption, REG_SECURITY_TYPE enmKeySecurity,
                           CHOICE enmAutoDeleteKey) {
    // The registry option has no effect in any of the four accessors.
    Q_UNUSED(enmRegistryOption);
    return save(strKey, strValueName, REG_SZ, strValue, 0, enmResult, enmKeySecurity, enmAutoDeleteKey);
}

bool CRegistry::SaveLong(const QString& strKey, const QString& strValueName, qint32 lngValue,
                         qint32* enmResult, REG_OPTION enmRegistryOption, REG_SECURITY_TYPE enmKeySecurity,
                         CHOICE enmAutoDeleteKey) {
    Q_UNUSED(enmRegistryOption);
    // A number of zero counts as empty, so with auto-delete applying it removes the value instead
    // of storing 0.
    return save(strKey, strValueName, REG_DWORD, {}, lngValue, enmResult, enmKeySecurity, enmAutoDeleteKey);
}

QString CRegistry::LoadString(const QString& strKey, const QString& strValueName,
                              const QString& strDefaultValue, qint32* enmResult, REG_OPTION enmRegistryOption,
                              REG_SECURITY_TYPE enmKeySecurity, CHOICE enmAutoCreateKey) {
    Q_UNUSED(enmRegistryOption);
    try {
        const Loaded loaded = load(strKey, strValueName, REG_SZ, strDefaultValue, 0, enmResult,
                                   enmKeySecurity, enmAutoCreateKey);
        if (!loaded.open) return {};
        if (loaded.value) {
            // A number stored where a text is asked for comes back in decimal form; any other
            // value type gives an empty text.
            switch (loaded.value->type) {
                case REG_SZ:
                    return textUpToZero(loaded.value->text);
                case REG_DWORD:
                    return QString::number(loaded.value->number);
                default:
                    return {};
            }
        }
        // The default comes back even when it could not be stored.
        return loaded.create ? strDefaultValue : QString();
    } catch (...) {
        return {};
    }
}

qint32 CRegistry::LoadLong(const QString& strKey, const QString& strValueName, qint32 lngDefaultValue,
                           qint32* enmResult, REG_OPTION enmRegistryOption, REG_SECURITY_TYPE enmKeySecurity,
                           CHOICE enmAutoCreateKey) {
    Q_UNUSED(enmRegistryOption);
    try {
        const Loaded loaded = load(strKey, strValueName, REG_DWORD, {}, lngDefaultValue, enmResult,
                                   enmKeySecurity, enmAutoCreateKey);
        if (!loaded.open) return 0;
        if (loaded.value) {
            switch (loaded.value->type) {
                case REG_DWORD:
                    return loaded.value->number;
                case REG_SZ:
                    // A stored text is read as a number: " 2.5 " gives 2 and "abc" gives 0.
                    return textAsNumber(textUpToZero(loaded.value->text)).value_or(0);
                default:
                    return 0;
            }
        }
        // Unlike a text, the default number comes back only when it was stored.
        return loaded.create && loaded.defaultStored ? lngDefaultValue : 0;
    } catch (...) {
        return 0;
    }
}

// Fails for a missing key or one with sub-keys; the removal counts only once stored.
bool CRegistry::DeleteKey(const QString& strKey) {
    try {
        mLastError.clear();
        bool own = true;
        const auto store = openStore(true, own);
        const auto key = RegistryStore::splitPath(keyPath(strKey));
        if (!store->isOpen()) mLastError = store->error();
        // A root key itself cannot be deleted.
        if (!store->isOpen() || !key || key->isEmpty()) return false;
        if (!store->keyExists(*key) || store->hasSubKeys(*key)) return false;
        store->removeKey(*key);
        return stored(*store, own);
    } catch (...) {
        return false;
    }
}

bool CRegistry::GetSubKeys(const QString& strKey, QStringList& pstrKey) {
    try {
        mLastError.clear();
        const auto key = RegistryStore::splitPath(keyPath(strKey));
        if (!key) return false;
        QStringList names;
        // A missing key is created (with AutoCreateKey) under the lock; listing needs none.
        for (const bool forWriting : {false, true}) {
            bool own = true;
            const auto store = openStore(forWriting, own);
            if (!store->isOpen()) {
                mLastError = store->error();
                return false;
            }
            if (store->keyExists(*key)) {
                names = store->subKeys(*key);
                break;
            }
            // Without AutoCreateKey a missing key fails the call; a key created here is listed as
            // having no sub-keys.
            if (!mAutoCreateKey) return false;
            if (own && !forWriting) continue;
            store->createKey(*key);
            if (!stored(*store, own)) return false;
            break;
        }
        // Names of any length are listed (a settings file edited by hand may hold a name the registry
        // would refuse), so that one such name does not hide its siblings; callers decide what to do
        // with a name they cannot use.
        for (qsizetype index = 0; index < names.size(); ++index) {
            // The first resize cuts pstrKey to one entry, so it ends holding exactly the listed
            // names; when none are listed it keeps its old content.
            pstrKey.resize(index + 1);
            pstrKey[index] = names[index];
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Any earlier transaction is dropped without a commit. A store that opened but cannot be written
// still becomes the transaction, with its error noted, so saves inside it report failure through
// stored.
bool CRegistry::BeginTransaction(bool forWriting) {
    mLastError.clear();
    mTransaction.reset();
    try {
        auto store = std::make_shared<RegistryStore>(mRootKey, forWriting);
        if (!store->isOpen()) {
            mLastError = store->error();
            return false;
        }
        if (forWriting && !store->isWritable()) mLastError = store->error();
        mTransaction = std::move(store);
        return true;
    } catch (...) {
        return false;
    }
}

bool CRegistry::CommitTransaction() {
    // The transaction is taken out before committing, so it ends whether or not the commit
    // succeeds; with none running the call succeeds.
    const std::shared_ptr<RegistryStore> store = std::move(mTransaction);
    mTransaction.reset();
    if (!store) return true;
    try {
        if (store->commit()) return true;
        mLastError = store->error();
        return false;
    } catch (...) {
        return false;
    }
}

// Releases the transaction's store without calling commit.
void CRegistry::RollbackTransaction() { mTransaction.reset(); }
