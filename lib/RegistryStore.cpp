#include "RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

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

#ifndef Q_OS_WIN
// QLockFile keeps the system's reason to itself; a small file written beside it finds it (a full disk, say).
QString lockFileFailure(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.lumora-probe-XXXXXX"));
    if (!probe.open()) return probe.errorString();
    const QByteArray bytes(64, 'x');
    if (probe.write(bytes) != bytes.size() || !probe.flush()) return probe.errorString();
    return QStringLiteral("its lock file cannot be created");
}
#endif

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

#ifndef Q_OS_WIN
RegistryValue decodeIniValue(const IniFile::Value& stored) {
    if (!stored.isText) return {};
    QString text = stored.text;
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

IniFile::Value encodeIniValue(const RegistryValue& value) {
    if (value.type == REG_DWORD)
        return IniFile::text(kDwordPrefix + QStringLiteral("%1").arg(static_cast<quint32>(value.number), 8,
                                                                     16, QLatin1Char('0')));
    if (value.text.startsWith(kDwordPrefix) || value.text.startsWith(kTextPrefix))
        return IniFile::text(kTextPrefix + value.text);
    return IniFile::text(value.text);
}

#else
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

#endif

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

RegistryStore::RegistryStore(qint32 root, bool forWriting) : mRoot(root) {
#ifdef Q_OS_WIN
    const QString name = rootName(root);
    if (name.isEmpty() || root == HKEY_PERFORMANCE_DATA || root == HKEY_DYN_DATA) return;
    mSettings = std::make_unique<QSettings>(name, QSettings::NativeFormat);
    mOpen = true;
    mWritable = forWriting;
#else
    mFile = iniFilePath(root);
    if (mFile.isEmpty()) {
        mError = QStringLiteral("there is no settings file for the root key %1").arg(root);
        return;
    }
    if (forWriting) {
        const QString folder = QFileInfo(mFile).absolutePath();
        QDir().mkpath(folder);
        mLock = std::make_unique<QLockFile>(mFile + QStringLiteral(".lck"));
        if (mLock->tryLock(kLockWaitMs)) {
            mWritable = true;
        } else {
            // What cannot be locked can still be read; only a commit of changes fails.
            QString reason;
            if (mLock->error() == QLockFile::LockFailedError)
                reason = QStringLiteral("another program keeps it locked");
            else if (!QFileInfo(folder).isDir())
                reason = QStringLiteral("its folder cannot be created");
            else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
                reason = qt_error_string(errno);  // a read-only file system, no permission
            else
                reason = lockFileFailure(folder);
            mError = QStringLiteral("cannot store the settings in %1: %2").arg(mFile, reason);
            mLock.reset();
        }
    }
    mOpen = readFile();
#endif
}

RegistryStore::~RegistryStore() {
    // Uncommitted changes are dropped, never half-written.
    mSettings.reset();
}

#ifndef Q_OS_WIN

bool RegistryStore::readFile() {
    const QByteArray path = QFile::encodeName(mFile);
    auto failed = [&](int error) {
        mError = QStringLiteral("cannot read the settings in %1: %2").arg(mFile, qt_error_string(error));
        return false;
    };
    int fd = -1;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // No file (or not even its folder) yet: no settings yet.
        if (errno == ENOENT) return true;
        return failed(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return failed(error);
    }
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return failed(error);
        }
        data.append(buffer, got);
    }
    ::close(fd);
    mStampBefore =
        QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
    mEntries = IniFile::parse(data);
    return true;
}

// The new content goes to a file of its own beside the old one, every write checked and the data on
// the disk before it takes the old file's place in one rename: a full disk or a crash leaves the old
// file as it was.
bool RegistryStore::writeFile(const QByteArray& content) {
    const QFileInfo info(mFile);
    // Through a link, the file it points to is replaced.
    const QString target = info.isSymLink() ? info.symLinkTarget() : mFile;
    auto failed = [&](int error) {
        mError = QStringLiteral("cannot store the settings in %1: %2").arg(mFile, qt_error_string(error));
        return false;
    };
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(target) + ".tmp-" +
                    QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) return failed(errno);
    }
    if (fd < 0) return failed(EEXIST);
    auto discard = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(error);
    };
    // The settings keep the permissions they had.
    if (existed && ::fchmod(fd, old.st_mode & 07777) != 0) return discard(errno);
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t done = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (done < 0) {
            if (errno == EINTR) continue;
            return discard(errno);
        }
        written += done;
    }
    if (::fsync(fd) != 0) return discard(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(error);
    }
    // The rename itself reaches the disk with its folder.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

#else

bool RegistryStore::readFile() { return false; }
bool RegistryStore::writeFile(const QByteArray&) { return false; }

#endif

QString RegistryStore::group(const QStringList& key) const {
    QStringList encoded;
    encoded.reserve(key.size());
    for (const QString& name : key) encoded << encodeName(name);
    return encoded.join(QLatin1Char('/'));
}

QString RegistryStore::valuePath(const QStringList& key, const QString& name) const {
    return key.isEmpty() ? encodeName(name) : group(key) + QLatin1Char('/') + encodeName(name);
}

namespace {

// The entries below a group ("" = the root): [first, last).
template <typename Map>
auto below(Map& entries, const QString& prefix) {
    auto first = prefix.isEmpty() ? entries.begin() : entries.lowerBound(prefix);
    auto last = first;
    while (last != entries.end() && last.key().startsWith(prefix)) ++last;
    return std::make_pair(first, last);
}

}  // namespace

bool RegistryStore::keyExists(const QStringList& key) {
    if (!mOpen) return false;
    if (key.isEmpty()) return true;
#ifdef Q_OS_WIN
    mSettings->beginGroup(group(key));
    const bool any = !mSettings->childKeys().isEmpty() || !mSettings->childGroups().isEmpty();
    mSettings->endGroup();
    return any;
#else
    const QString prefix = group(key) + QLatin1Char('/');
    const auto it = mEntries.lowerBound(prefix);
    return it != mEntries.end() && it.key().startsWith(prefix);
#endif
}

void RegistryStore::createKey(const QStringList& key) {
    if (!mOpen || keyExists(key)) return;
#ifdef Q_OS_WIN
    mSettings->setValue(group(key) + QLatin1Char('/') + kKeyMarker, QString());
#else
    mEntries.insert(group(key) + QLatin1Char('/') + kKeyMarker, IniFile::text({}));
#endif
    mDirty = true;
}

void RegistryStore::keepKey(const QStringList& key) {
    if (!key.isEmpty() && !keyExists(key)) createKey(key);
}

bool RegistryStore::hasSubKeys(const QStringList& key) {
    if (!mOpen) return false;
#ifdef Q_OS_WIN
    mSettings->beginGroup(group(key));
    const bool any = !mSettings->childGroups().isEmpty();
    mSettings->endGroup();
    return any;
#else
    const QString prefix = key.isEmpty() ? QString() : group(key) + QLatin1Char('/');
    const auto [first, last] = below(mEntries, prefix);
    for (auto it = first; it != last; ++it) {
        if (it.key().indexOf(QLatin1Char('/'), prefix.size()) >= 0) return true;
    }
    return false;
#endif
}

QStringList RegistryStore::subKeys(const QStringList& key) {
    QStringList names;
    if (!mOpen) return names;
    QStringList stored;
#ifdef Q_OS_WIN
    mSettings->beginGroup(group(key));
    stored = mSettings->childGroups();
    mSettings->endGroup();
#else
    const QString prefix = key.isEmpty() ? QString() : group(key) + QLatin1Char('/');
    const auto [first, last] = below(mEntries, prefix);
    for (auto it = first; it != last; ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'), prefix.size());
        if (slash < 0) continue;
        const QString child = it.key().mid(prefix.size(), slash - prefix.size());
        // Entries of one sub-key follow each other.
        if (stored.isEmpty() || stored.last() != child) stored << child;
    }
#endif
    for (const QString& child : stored) {
        if (auto name = decodeName(child)) names << *name;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

#ifdef Q_OS_WIN
namespace {

// QSettings removes a setting together with everything below the same name, so a value that shares
// its name with a sub-key would take the sub-key along; that sub-tree is put back.
void removeSetting(QSettings& settings, const QString& path) {
    settings.beginGroup(path);
    QList<QPair<QString, QVariant>> below;
    for (const QString& child : settings.allKeys()) below.append({child, settings.value(child)});
    settings.endGroup();
    settings.remove(path);
    for (const auto& [child, value] : below) settings.setValue(path + QLatin1Char('/') + child, value);
}

}  // namespace
#endif

void RegistryStore::removeKey(const QStringList& key) {
    if (!mOpen || key.isEmpty()) return;
    const QString path = group(key);
#ifdef Q_OS_WIN
    mSettings->beginGroup(path);
    const QStringList entries = mSettings->childKeys();
    mSettings->endGroup();
    for (const QString& entry : entries) removeSetting(*mSettings, path + QLatin1Char('/') + entry);
#else
    const QString prefix = path + QLatin1Char('/');
    auto [it, last] = below(mEntries, prefix);
    while (it != last) {
        if (it.key().indexOf(QLatin1Char('/'), prefix.size()) < 0)
            it = mEntries.erase(it);
        else
            ++it;
    }
#endif
    keepKey(key.mid(0, key.size() - 1));
    mDirty = true;
}

std::optional<RegistryValue> RegistryStore::value(const QStringList& key, const QString& name) {
    if (!mOpen) return std::nullopt;
    const QString path = valuePath(key, name);
#ifdef Q_OS_WIN
    if (!mSettings->contains(path)) return std::nullopt;
    return decodeNativeValue(mSettings->value(path));
#else
    const auto it = mEntries.constFind(path);
    if (it == mEntries.cend()) return std::nullopt;
    return decodeIniValue(*it);
#endif
}

void RegistryStore::setValue(const QStringList& key, const QString& name, const RegistryValue& value) {
    if (!mOpen) return;
#ifdef Q_OS_WIN
    mSettings->setValue(valuePath(key, name), encodeNativeValue(value));
#else
    mEntries.insert(valuePath(key, name), encodeIniValue(value));
#endif
    mDirty = true;
}

bool RegistryStore::removeValue(const QStringList& key, const QString& name) {
    if (!mOpen) return false;
    const QString path = valuePath(key, name);
#ifdef Q_OS_WIN
    if (!mSettings->contains(path)) return false;
    removeSetting(*mSettings, path);
#else
    if (mEntries.remove(path) == 0) return false;
#endif
    mDirty = true;
    keepKey(key);
    return true;
}

bool RegistryStore::commit() {
    if (!mOpen) return false;
    if (!mDirty) return true;
    if (!mWritable) {
        // A store opened for reading holds no lock; writing through it could undo another process's write.
        if (mError.isEmpty()) mError = QStringLiteral("the settings were opened for reading only");
        return false;
    }
#ifdef Q_OS_WIN
    mSettings->sync();
    if (mSettings->status() != QSettings::NoError) {
        mError = QStringLiteral("cannot store the settings in the registry");
        return false;
    }
    mDirty = false;
    return true;
#else
    if (!writeFile(IniFile::serialize(mEntries))) return false;
    mDirty = false;
    // Readers that keep a file while its size and time stamp stay the same (as other builds of these
    // tools do) must see every write: each write moves the stamp past the one before, even where file
    // times are coarser than the gap between two writes.
    const QFileInfo after(mFile);
    if (mStampBefore.isValid() && after.exists() && after.lastModified() <= mStampBefore) {
        QFile file(mFile);
        if (file.open(QIODevice::ReadOnly))
            file.setFileTime(mStampBefore.addMSecs(1), QFileDevice::FileModificationTime);
    }
    return true;
#endif
}
