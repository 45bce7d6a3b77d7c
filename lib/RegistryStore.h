#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "RegistryValue.h"

// One root key's tree for the span of one operation. On Windows it is the registry itself; elsewhere
// an INI file per root key, written atomically. An operation that writes holds the file's lock from
// opening to commit, so that the read-modify-write cycles of concurrent processes never interleave;
// one that only reads needs no lock, since a file is only ever replaced whole.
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

    // False when the root key is unknown or its store cannot be reached.
    bool isOpen() const { return mSettings != nullptr; }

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

    // Stores the changes; false when they could not be stored. Without changes it succeeds.
    bool commit();

private:
    QString group(const QStringList& key) const;
    QString valuePath(const QStringList& key, const QString& name) const;
    bool groupHasChildren(const QString& group);
    void keepKey(const QStringList& key);
    void removeSetting(const QString& path);

    std::unique_ptr<QLockFile> mLock;
    std::unique_ptr<QSettings> mSettings;
    QString mFile;
    QDateTime mStampBefore;
    bool mNative = false;
    bool mWritable = false;
    bool mDirty = false;
};
