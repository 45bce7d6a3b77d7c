#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "IniFile.h"
#include "RegistryValue.h"

// One root key's tree for the span of one operation or transaction. On Windows it is the registry
// itself; elsewhere an INI file per root key, read once when the store is opened and, when changed,
// replaced whole by commit(). A store opened for writing holds the file's lock from before the reading
// to the commit, so the read-modify-write cycles of concurrent processes never interleave; one that
// only reads needs no lock, since the file is only ever replaced whole.
// Keys are paths split into their names (empty = the root).
class RegistryStore {
public:
    RegistryStore(qint32 root, bool forWriting);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The INI file of a root key: in LUMORA_SETTINGS_DIR when set, else the user's configuration
    // folder for the current user and the installation's (or the system's) for every other root.
    static QString iniFilePath(qint32 root);
    // A backslash path as key names; none when a name is empty or longer than a key name may be.
    static std::optional<QStringList> splitPath(const QString& path);

    // False when the root key is unknown or its store cannot be read; error() says why.
    bool isOpen() const { return mOpen; }
    // Whether commit() can store changes: false for a store opened for reading, or when its lock could
    // not be taken (error() says why).
    bool isWritable() const { return mOpen && mWritable; }
    // Why the store could not be read or written: the file and the reason.
    QString error() const { return mError; }
    qint32 root() const { return mRoot; }

    bool keyExists(const QStringList& key);
    // Creates the key and any missing key above it.
    void createKey(const QStringList& key);
    bool hasSubKeys(const QStringList& key);
    // Names of the key's sub-keys in the registry's order (alphabetical, capitals ignored).
    QStringList subKeys(const QStringList& key);
    // Removes a key that has no sub-keys.
    void removeKey(const QStringList& key);

    std::optional<RegistryValue> value(const QStringList& key, const QString& name);
    void setValue(const QStringList& key, const QString& name, const RegistryValue& value);
    // False when there was no such value.
    bool removeValue(const QStringList& key, const QString& name);

    // Stores the changes; false (with error()) when they could not be stored, and then the file is
    // as it was. Without changes it succeeds and writes nothing.
    bool commit();

private:
    QString group(const QStringList& key) const;
    QString valuePath(const QStringList& key, const QString& name) const;
    void keepKey(const QStringList& key);
    bool readFile();
    bool writeFile(const QByteArray& content);

    qint32 mRoot = 0;
    std::unique_ptr<QLockFile> mLock;
    QString mFile;
    QString mError;
    QDateTime mStampBefore;
    bool mOpen = false;
    bool mWritable = false;
    bool mDirty = false;
    // The INI file's entries (elsewhere than on Windows).
    IniFile::Entries mEntries;
    // The registry itself (Windows).
    std::unique_ptr<QSettings> mSettings;
};
