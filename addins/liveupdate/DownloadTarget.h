#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include "FirmwareFileProblem.h"

// The file a download goes to: written under a temporary name beside it and put in place only once the
// download is known to be whole, so a download that fails leaves an earlier file of that name as it was,
// its content and its permissions. The new file takes over the permissions of the one it replaces. A device
// or pipe named as the file is written directly, since it cannot be replaced.
class DownloadTarget {
public:
    explicit DownloadTarget(const QString& fileName);
    ~DownloadTarget();
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;

    bool open();
    // False from the first failure on.
    bool write(QByteArrayView bytes);
    // Everything written so far, read back from the disk (for the check of a file whose length nobody said).
    bool readBack(QByteArray& bytes);
    bool commit();
    // Why the last step failed.
    QString errorString() const { return mError; }
    QString fileName() const { return mFileName; }

    // Whether the name says a firmware file (".a20" or ".fwb"), which can be checked for being whole.
    static bool isFirmwareFile(const QString& fileName);
    // None when the bytes form a whole firmware file of the kind the name says (".a20" S-records closed by
    // their end record, ".fwb" binary with its checksum); a file of another kind cannot be told whole.
    static FirmwareFileProblem wholeFirmwareFile(const QString& fileName, QByteArrayView bytes);

private:
    bool failed(const QString& error);

    QString mFileName;
    QTemporaryFile mTemporary;
    QFile mDevice;
    bool mDirect = false;
    QByteArray mWritten;  // what went to a device, which cannot be read back
    bool mFailed = false;
    QString mError;
};
