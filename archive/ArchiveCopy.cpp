/*
 * Opens the archive on the stored connection and imports the collected download, passing the
 * commit hook on.
 */
#include "ArchiveCopy.h"

#include "Archive.h"

bool ArchiveCopy::keep(QString& error) {
    Archive archive(mConnection);
    if (!archive.open()) {
        error = archive.lastError();
        return false;
    }
    archive.beforeCommit = beforeCommit;
    mResult = archive.import(download);
    if (!mResult.ok) error = mResult.error;
    return mResult.ok;
}
