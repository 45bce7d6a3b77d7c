#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Tells whether the shell already runs for this user and this settings folder: a lock file in the
// user's runtime folder, named after the settings folder, so separate settings (tests, portable
// installs) are separate programs. A lock left by a program that died is taken over.
class SingleInstance {
public:
    // `settingsFolder` is LUMORA_SETTINGS_DIR, empty for the platform's settings.
    explicit SingleInstance(const QString& settingsFolder);

    // True when this is the only instance; it stays so while the object lives.
    bool tryClaim();

    QString lockFileName() const { return mFileName; }
    // The lock file's name for a settings folder, in `runtimeFolder`.
    static QString LockFileName(const QString& runtimeFolder, const QString& userName,
                                const QString& settingsFolder);

private:
    QString mFileName;
    std::unique_ptr<QLockFile> mLock;
};
