/*
 * Collects the export run's records as GIS records in memory and writes the whole file only in
 * finish(), through writeGisFile; open() checks just the target folder, and writeRow() is ignored
 * because each record arrives through writeRecord().
 */
#include "GisExportWriter.h"

#include <QDir>
#include <QFileInfo>

#include "ErrorNumbers.h"

void GisExportWriter::open(const QString& fileName, const QStringList&) {
    mFileName = fileName;
    // A folder that is not there fails now, before the records are read.
    if (!QFileInfo(fileName).absoluteDir().exists())
        throw ExportError(
            ExportFailure::Other, kFileError,
            QStringLiteral("Cannot create %1: no such folder").arg(QDir::toNativeSeparators(fileName)));
}

void GisExportWriter::writeRecord(const ExportRecord& record) {
    mRecords << gisRecord(record.position, record.record, record.device, record.serial, record.seriesTime,
                          record.is15m, mLanguage);
}

// leftOut() and the other counts read this result, so they stay zero until finish() has run.
void GisExportWriter::finish() {
    mResult = writeGisFile(mFileName, mFormat, mRecords, mLanguage);
    if (!mResult.written) throw ExportError(ExportFailure::Other, kFileError, mResult.error);
}
