#include "RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Longest key name the registry accepts.
constexpr qsizetype kMaxKeyName = 255;
// How long an operation waits for another process's operation on the same file.
constexpr int kLockWaitMs = 10000;
// A key exists while it holds a value or a sub-key; an empty key keeps this entry. Names are
// escaped so that no value can be called like this.
const QString kKeyMarker = QStringLiteral("%key");
// The unnamed value of a key.
const QString kUnnamedValue = QStringLiteral("%default");
// In an INI file every value is text; numbers carry this prefix, and texts that would look like a
// number (or like an escaped text) carry the text prefix.
const QString kDwordPrefix = QStringLiteral("dword:");
const QString kTextPrefix = QStringLiteral("sz:");

QString rootName(qint32 root) {
    switch (root) {
        case HKEY_CLASSES_ROOT:
            return QStringLiteral("HKEY_CLASSES_ROOT");
        case HKEY_CURRENT_USER:
            return QStringLiteral("HKEY_CURRENT_USER");
        case HKEY_LOCAL_MACHINE:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
        case HKEY_USERS:
            return QStringLiteral("HKEY_USERS");
        case HKEY_PERFORMANCE_DATA:
            return QStringLiteral("HKEY_PERFORMANCE_DATA");
        case HKEY_CURRENT_CONFIG:
            return QStringLiteral("HKEY_CURRENT_CONFIG");
        case HKEY_DYN_DATA:
            return QStringLiteral("HKEY_DYN_DATA");
        default:
            return {};
    }
}

// QSettings splits keys at "/" and "\"; escaping both (and the escape character) keeps every name
// one level of the tree, whatever it contains.
QString encodeName(const QString& name) {
    if (name.isEmpty()) return kUnnamedValue;
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        if (ch == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (ch == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (ch == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += ch;
    }
    return out;
}

// None for entries that are not names (the key marker, or text this store did not write).
std::optional<QString> decodeName(const QString& stored) {
    if (stored == kUnnamedValue) return QString();
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] != QLatin1Char('%')) {
            out += stored[i];
            continue;
        }
        const QStringView code = QStringView(stored).mid(i + 1, 2);
        if (code == QLatin1String("25"))
            out += QLatin1Char('%');
        else if (code.compare(QLatin1String("2F"), Qt::CaseInsensitive) == 0)
            out += QLatin1Char('/');
        else if (code.compare(QLatin1String("5C"), Qt::CaseInsensitive) == 0)
            out += QLatin1Char('\\');
        else
            return std::nullopt;
        i += 2;
    }
    return out;
}

RegistryValue decodeIniValue(const QVariant& stored) {
    QString text;
    if (stored.typeId() == QMetaType::QString) text = stored.toString();
    // An unquoted text with commas comes back from the INI reader as a list.
    else if (stored.typeId() == QMetaType::QStringList)
        text = stored.toStringList().join(QLatin1Char(','));
    else
        return {};
    if (text.startsWith(kDwordPrefix)) {
        const QString digits = text.mid(kDwordPrefix.size());
        bool ok = false;
        const uint bits = digits.toUInt(&ok, 16);
        if (!ok || digits.size() != 8) return {};
        return {REG_DWORD, {}, static_cast<qint32>(bits)};
    }
    if (text.startsWith(kTextPrefix)) text = text.mid(kTextPrefix.size());
    return {REG_SZ, text, 0};
}

QVariant encodeIniValue(const RegistryValue& value) {
    if (value.type == REG_DWORD)
        return kDwordPrefix +
               QStringLiteral("%1").arg(static_cast<quint32>(value.number), 8, 16, QLatin1Char('0'));
    if (value.text.startsWith(kDwordPrefix) || value.text.startsWith(kTextPrefix))
        return kTextPrefix + value.text;
    return value.text;
}

RegistryValue decodeNativeValue(const QVariant& stored) {
    switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
            return {REG_DWORD, {}, static_cast<qint32>(stored.toUInt())};
        case QMetaType::QString:
            return {REG_SZ, stored.toString(), 0};
        default:
            return {};
    }
}

QVariant encodeNativeValue(const RegistryValue& value) {
    if (value.type == REG_DWORD) return QVariant(static_cast<int>(value.number));
    return QVariant(value.text);
}

QString machineFolder() {
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../etc/lumora"));
        if (QFileInfo(installed).isDir()) return installed;
    }
    const QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString base = system.size() > 1 ? system.last() : QStringLiteral("/etc/xdg");
    return base + QStringLiteral("/lumora");
}

}  // namespace

QString RegistryStore::iniFilePath(qint32 root) {
    const QString name = rootName(root);
    if (name.isEmpty()) return {};
    QString folder = qEnvironmentVariable("LUMORA_SETTINGS_DIR");
    if (folder.isEmpty()) {
        folder = root == HKEY_CURRENT_USER
                     ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/lumora")
                     : machineFolder();
    }
    return QDir(folder).filePath(name + QStringLiteral(".ini"));
}

std::optional<QStringList> RegistryStore::splitPath(const QString& path) {
    if (path.isEmpty()) return QStringList();
    const QStringList names = path.split(QLatin1Char('\\'));
    for (const QString& name : names) {
        if (name.isEmpty() || name.size() > kMaxKeyName) return std::nullopt;
    }
    return names;
}

RegistryStore::RegistryStore(qint32 root, bool forWriting) : mWritable(forWriting) {
#ifdef Q_OS_WIN
    const QString name = rootName(root);
    if (name.isEmpty() || root == HKEY_PERFORMANCE_DATA || root == HKEY_DYN_DATA) return;
    mNative = true;
    mSettings = std::make_unique<QSettings>(name, QSettings::NativeFormat);
#else
    mFile = iniFilePath(root);
    if (mFile.isEmpty()) return;
    const QFileInfo file(mFile);
    if (forWriting) {
        QDir().mkpath(file.absolutePath());
        mLock = std::make_unique<QLockFile>(mFile + QStringLiteral(".lck"));
        if (!mLock->tryLock(kLockWaitMs)) {
            // A folder we may not write to is still readable; writes then fail at commit.
            if (mLock->error() != QLockFile::PermissionError) return;
            mLock.reset();
        }
    }
    mStampBefore = file.exists() ? file.lastModified() : QDateTime();
    mSettings = std::make_unique<QSettings>(mFile, QSettings::IniFormat);
#endif
}

RegistryStore::~RegistryStore() {
    // Uncommitted changes are dropped, never half-written.
    mSettings.reset();
}

QString RegistryStore::group(const QStringList& key) const {
    QStringList encoded;
    encoded.reserve(key.size());
    for (const QString& name : key) encoded << encodeName(name);
    return encoded.join(QLatin1Char('/'));
}

QString RegistryStore::valuePath(const QStringList& key, const QString& name) const {
    return key.isEmpty() ? encodeName(name) : group(key) + QLatin1Char('/') + encodeName(name);
}

bool RegistryStore::groupHasChildren(const QString& path) {
    mSettings->beginGroup(path);
    const bool any = !mSettings->childKeys().isEmpty() || !mSettings->childGroups().isEmpty();
    mSettings->endGroup();
    return any;
}

bool RegistryStore::keyExists(const QStringList& key) {
    if (!mSettings) return false;
    return key.isEmpty() || groupHasChildren(group(key));
}

void RegistryStore::createKey(const QStringList& key) {
    if (!mSettings || keyExists(key)) return;
    mSettings->setValue(group(key) + QLatin1Char('/') + kKeyMarker, QString());
    mDirty = true;
}

void RegistryStore::keepKey(const QStringList& key) {
    if (!key.isEmpty() && !groupHasChildren(group(key))) createKey(key);
}

bool RegistryStore::hasSubKeys(const QStringList& key) {
    if (!mSettings) return false;
    mSettings->beginGroup(group(key));
    const bool any = !mSettings->childGroups().isEmpty();
    mSettings->endGroup();
    return any;
}

QStringList RegistryStore::subKeys(const QStringList& key) {
    QStringList names;
    if (!mSettings) return names;
    mSettings->beginGroup(group(key));
    for (const QString& stored : mSettings->childGroups()) {
        if (auto name = decodeName(stored)) names << *name;
    }
    mSettings->endGroup();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

// QSettings removes a setting together with everything below the same name, so a value that shares
// its name with a sub-key would take the sub-key along; that sub-tree is put back.
void RegistryStore::removeSetting(const QString& path) {
    mSettings->beginGroup(path);
    QList<QPair<QString, QVariant>> below;
    for (const QString& child : mSettings->allKeys()) below.append({child, mSettings->value(child)});
    mSettings->endGroup();
    mSettings->remove(path);
    for (const auto& [child, value] : below) mSettings->setValue(path + QLatin1Char('/') + child, value);
    mDirty = true;
}

void RegistryStore::removeKey(const QStringList& key) {
    if (!mSettings || key.isEmpty()) return;
    const QString path = group(key);
    mSettings->beginGroup(path);
    const QStringList entries = mSettings->childKeys();
    mSettings->endGroup();
    for (const QString& entry : entries) removeSetting(path + QLatin1Char('/') + entry);
    keepKey(key.mid(0, key.size() - 1));
    mDirty = true;
}

std::optional<RegistryValue> RegistryStore::value(const QStringList& key, const QString& name) {
    if (!mSettings) return std::nullopt;
    const QString path = valuePath(key, name);
    if (!mSettings->contains(path)) return std::nullopt;
    const QVariant stored = mSettings->value(path);
    return mNative ? decodeNativeValue(stored) : decodeIniValue(stored);
}

void RegistryStore::setValue(const QStringList& key, const QString& name, const RegistryValue& value) {
    if (!mSettings) return;
    mSettings->setValue(valuePath(key, name), mNative ? encodeNativeValue(value) : encodeIniValue(value));
    mDirty = true;
}

bool RegistryStore::removeValue(const QStringList& key, const QString& name) {
    if (!mSettings) return false;
    const QString path = valuePath(key, name);
    if (!mSettings->contains(path)) return false;
    removeSetting(path);
    keepKey(key);
    return true;
}

bool RegistryStore::commit() {
    if (!mSettings) return false;
    if (!mDirty) return true;
    // A store opened for reading holds no lock; writing through it could undo another process's write.
    if (!mWritable) return false;
    mSettings->sync();
    if (mSettings->status() != QSettings::NoError) return false;
    mDirty = false;
    if (mNative) return true;
    // QSettings reads a file again only when its size or time stamp changed, and file times can be
    // coarser than the gap between two writes: each write moves the stamp past the one before, so no
    // process keeps working on a copy it believes current.
    const QFileInfo after(mFile);
    if (mStampBefore.isValid() && after.exists() && after.lastModified() <= mStampBefore) {
        QFile file(mFile);
        if (file.open(QIODevice::ReadOnly))
            file.setFileTime(mStampBefore.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return true;
}
