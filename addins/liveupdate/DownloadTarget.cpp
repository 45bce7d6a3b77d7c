/*
 * Writes a download either to a hidden temporary file beside the destination, renamed over it in
 * commit, or straight into an existing non-regular file such as a device. open picks the mode,
 * write appends, readBack returns everything written so far, and commit puts it in place. failed
 * keeps the first error and stops later writes and commits. The static helpers judge by name and
 * content whether a firmware file is whole.
 */
#include "DownloadTarget.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "SRecordLoader.h"

DownloadTarget::DownloadTarget(const QString& fileName) : mFileName(fileName) {
    // For "/d/fw.a20" the template is "/d/.fw.a20.XXXXXX.part"; QTemporaryFile replaces the X's
    // with unique characters.
    const QFileInfo info(fileName);
    // Beside the file, so that putting it in place is a rename on the same disk.
    mTemporary.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                               QStringLiteral(".XXXXXX.part"));
}

DownloadTarget::~DownloadTarget() = default;

bool DownloadTarget::failed(const QString& error) {
    // Only the first error is kept, so a later failure while cleaning up does not hide the cause.
    if (!mFailed) mError = error;
    mFailed = true;
    return false;
}

bool DownloadTarget::open() {
    const QFileInfo info(mFileName);
    if (info.isDir()) return failed(QStringLiteral("Is a directory"));
    // An existing name that is neither a directory nor a regular file, such as a device or pipe,
    // is opened for writing in place.
    if (info.exists() && !info.isFile()) {
        mDirect = true;
        mDevice.setFileName(mFileName);
        return mDevice.open(QIODevice::WriteOnly) || failed(mDevice.errorString());
    }
    return mTemporary.open() || failed(mTemporary.errorString());
}

bool DownloadTarget::write(QByteArrayView bytes) {
    QFileDevice& file = mDirect ? static_cast<QFileDevice&>(mDevice) : mTemporary;
    if (mFailed || !file.isOpen()) return false;
    // The copy is taken before the write, so it holds these bytes even when the write then fails.
    if (mDirect) mWritten += bytes;
    return file.write(bytes.data(), bytes.size()) == bytes.size() || failed(file.errorString());
}

bool DownloadTarget::readBack(QByteArray& bytes) {
    if (mDirect) {
        bytes = mWritten;
        return !mFailed;
    }
    if (mFailed || !mTemporary.flush()) return failed(mTemporary.errorString());
    // The current position marks the end of what was written. After reading, the file is sought
    // back there so that later writes append instead of overwriting.
    const qint64 end = mTemporary.pos();
    if (!mTemporary.seek(0)) return failed(mTemporary.errorString());
    bytes = mTemporary.read(end);
    if (bytes.size() != end || !mTemporary.seek(end)) return failed(mTemporary.errorString());
    return true;
}

bool DownloadTarget::commit() {
    if (mDirect) {
        if (mFailed || !mDevice.flush()) return failed(mDevice.errorString());
        mDevice.close();
        return mDevice.error() == QFileDevice::NoError || failed(mDevice.errorString());
    }
    if (mFailed || !mTemporary.isOpen()) return false;
    if (!mTemporary.flush() || mTemporary.error() != QFileDevice::NoError)
        return failed(mTemporary.errorString());
    const QString temporaryName = mTemporary.fileName();
    mTemporary.close();
    if (mTemporary.error() != QFileDevice::NoError) return failed(mTemporary.errorString());
    const QFileInfo existing(mFileName);
    // The new file takes the permissions of the file it replaces, or owner read-write plus read
    // for group and others when there was none.
    mTemporary.setPermissions(existing.exists() ? existing.permissions()
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A rename replaces the earlier file at once, whatever its permissions; the folder's count.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporaryName.toStdU16String()),
                            std::filesystem::path(mFileName.toStdU16String()), error);
    if (error) return failed(QString::fromLocal8Bit(error.message()));
    // Once renamed, the file object must not delete the file. After any earlier failure,
    // auto-removal stays on and clears the part file.
    mTemporary.setAutoRemove(false);
    return true;
}

bool DownloadTarget::isFirmwareFile(const QString& fileName) {
    return FirmwareFile::typeFromName(fileName) != FT_UNKNOWN;
}

FirmwareFileProblem DownloadTarget::wholeFirmwareFile(const QString& fileName, QByteArrayView bytes) {
    FirmwareImage image;
    switch (FirmwareFile::typeFromName(fileName)) {
        case FT_HEX: {
            // An S-record file starts with 'S'; anything else is not taken as that kind.
            if (!bytes.startsWith('S')) return FirmwareFileProblem(FirmwareFileProblem::Kind::UnknownKind);
            SRecordLoader::Report report;
            SRecordLoader::load(bytes, image, &report);
            return report.problem;
        }
        case FT_BIN: {
            FirmwareFileProblem problem;
            if (FirmwareFile::loadBinary(bytes, image, &problem)) return {};
            // A load that fails without naming a problem still reports the binary as damaged.
            return problem.isNone() ? FirmwareFileProblem(FirmwareFileProblem::Kind::DamagedBinary) : problem;
        }
        default:
            return FirmwareFileProblem(FirmwareFileProblem::Kind::UnknownKind);
    }
}
