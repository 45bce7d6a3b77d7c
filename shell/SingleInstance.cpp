#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

QString userName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("USERNAME");
    return name;
}

// The user's runtime folder. Where the session names none, a private folder of our own in the temporary
// folder, made here: asking Qt for its fallback would print a warning, and a second start says nothing.
QString runtimeFolder() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString folder = QDir::temp().filePath(QStringLiteral("lumora-runtime-") + userName());
        QDir().mkpath(folder);
        // Someone else's folder of that name is no place for our lock.
        if (QFileInfo(folder).ownerId() == ::getuid()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return folder;
        }
    }
#endif
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

}  // namespace

SingleInstance::SingleInstance(const QString& settingsFolder)
    : mFileName(LockFileName(runtimeFolder(), userName(), settingsFolder)) {}

QString SingleInstance::LockFileName(const QString& runtimeFolder, const QString& userName,
                                     const QString& settingsFolder) {
    // The folder as one absolute path, so "./s" and "s" are the same settings.
    const QString folder =
        settingsFolder.isEmpty() ? QString() : QFileInfo(settingsFolder).absoluteFilePath();
    const QByteArray key = (userName + QLatin1Char('\n') + QDir::cleanPath(folder)).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(runtimeFolder).filePath(QStringLiteral("LumoraTools-%1.lock").arg(hash));
}

bool SingleInstance::tryClaim() {
    if (mLock && mLock->isLocked()) return true;
    QDir().mkpath(QFileInfo(mFileName).absolutePath());
    mLock = std::make_unique<QLockFile>(mFileName);
    // A lock whose owner is gone is stale at once; a living owner's lock is never taken.
    mLock->setStaleLockTime(0);
    return mLock->tryLock(0);
}
