#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

// A small file system of its own on a temporary folder, for full disks and read-only folders: a tmpfs, which
// takes the right to mount (root on Linux). Tests skip where it cannot be had.
class SmallDisk {
public:
    explicit SmallDisk(int kib = 64) {
#ifdef Q_OS_LINUX
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        mMounted =
            mDir.isValid() && ::mount("tmpfs", path8().constData(), "tmpfs", 0, options.constData()) == 0;
#else
        Q_UNUSED(kib);
#endif
    }
    ~SmallDisk() {
#ifdef Q_OS_LINUX
        if (mMounted) ::umount2(path8().constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mMounted; }
    QString path() const { return mDir.path(); }
    QString filePath(const QString& name) const { return mDir.filePath(name); }

    // Takes up every byte left with the file ".fill".
    bool fill() {
        QFile file(filePath(QStringLiteral(".fill")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
        for (const qsizetype piece : {qsizetype(4096), qsizetype(1)}) {
            const QByteArray bytes(piece, 'f');
            while (file.write(bytes) == piece) {
            }
        }
        return true;
    }

    bool setReadOnly(bool on) {
#ifdef Q_OS_LINUX
        return ::mount(nullptr, path8().constData(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr) ==
               0;
#else
        Q_UNUSED(on);
        return false;
#endif
    }

private:
    QByteArray path8() const { return QFile::encodeName(mDir.path()); }

    QTemporaryDir mDir;
    bool mMounted = false;
};
