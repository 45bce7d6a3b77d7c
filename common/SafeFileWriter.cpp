/*
 * Wraps QSaveFile so that the first failing step records its error and discards the temporary
 * file, and every later step then returns false.
 */
#include "SafeFileWriter.h"

bool SafeFileWriter::failed() {
    // Only the first failure's error is kept; later failures do not overwrite it.
    if (!mFailed) mError = mFile.errorString();
    mFailed = true;
    mFile.cancelWriting();
    return false;
}

bool SafeFileWriter::open() {
    mFailed = false;
    mError.clear();
    return mFile.open(QIODevice::WriteOnly) || failed();
}

bool SafeFileWriter::write(QByteArrayView bytes) {
    if (mFailed || !mFile.isOpen()) return false;
    return mFile.write(bytes.data(), bytes.size()) == bytes.size() || failed();
}

bool SafeFileWriter::commit() {
    if (mFailed || !mFile.isOpen()) return false;
    if (!mFile.flush() || mFile.error() != QFileDevice::NoError) return failed();
    return mFile.commit() || failed();
}

bool SafeFileWriter::writeWhole(const QString& fileName, QByteArrayView bytes, QString& error) {
    SafeFileWriter file(fileName);
    const bool written = file.open() && file.write(bytes) && file.commit();
    // On success the error comes back empty, because open cleared it and nothing failed.
    error = file.errorString();
    return written;
}
