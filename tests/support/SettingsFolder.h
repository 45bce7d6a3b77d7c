#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

// A fresh settings folder for each test function: the store reads LUMORA_SETTINGS_DIR.
class SettingsFolder {
public:
    // Call from init(); false when no temporary folder could be made.
    bool renew() {
        mDir = std::make_unique<QTemporaryDir>();
        if (!mDir->isValid()) return false;
        qputenv("LUMORA_SETTINGS_DIR", mDir->path().toLocal8Bit());
        return true;
    }
    void release() { mDir.reset(); }
    QString path() const { return mDir ? mDir->path() : QString(); }

    // The current user's settings file in the folder the store reads now.
    static QString userFile() {
        return QDir(qEnvironmentVariable("LUMORA_SETTINGS_DIR"))
            .filePath(QStringLiteral("HKEY_CURRENT_USER.ini"));
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private:
    std::unique_ptr<QTemporaryDir> mDir;
};
