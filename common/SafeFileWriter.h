#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Writes a file under a temporary name and puts it in place only when every byte reached the disk, so a
// failure (a full disk, a folder that cannot be written) leaves an earlier file of that name as it was.
// QSaveFile alone is not enough: its commit puts a cut-off file in place when only the final flush fails.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& fileName) : mFile(fileName) {}

    bool open();
    // False from the first failure on; nothing more is written then.
    bool write(QByteArrayView bytes);
    // Puts the file in place; false when anything failed, the earlier file then unchanged.
    bool commit();
    // Why the last step failed.
    QString errorString() const { return mError; }
    QString fileName() const { return mFile.fileName(); }

    // The whole file at once.
    static bool writeWhole(const QString& fileName, QByteArrayView bytes, QString& error);

private:
    bool failed();

    QSaveFile mFile;
    bool mFailed = false;
    QString mError;
};
