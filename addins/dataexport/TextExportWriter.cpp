/*
 * Writes an export as tab-separated lines through a SafeFileWriter: open creates the file and
 * writes the headings line, writeRow adds one line per row, and finish commits it. Every failure
 * throws ExportError with kFileError.
 */
#include "TextExportWriter.h"

#include "ErrorNumbers.h"

void TextExportWriter::open(const QString& fileName, const QStringList& headings) {
    // emplace replaces any earlier writer; writeRow and finish dereference mFile, so open must
    // come first.
    mFile.emplace(fileName);
    if (!mFile->open())
        throw ExportError(ExportFailure::Other, kFileError,
                          QStringLiteral("Cannot create %1: %2").arg(fileName, mFile->errorString()));
    writeLine(headings);
}

void TextExportWriter::writeRow(const ExportRow& fields) { writeLine(cellTexts(fields)); }

void TextExportWriter::writeLine(const QStringList& fields) {
    const QByteArray line = (fields.join(QLatin1Char('\t')) + QLatin1String("\r\n")).toLocal8Bit();
    if (!mFile->write(line))
        throw ExportError(ExportFailure::Other, kFileError,
                          QStringLiteral("Cannot write %1: %2").arg(mFile->fileName(), mFile->errorString()));
}

void TextExportWriter::finish() {
    if (!mFile->commit())
        throw ExportError(ExportFailure::Other, kFileError,
                          QStringLiteral("Cannot write %1: %2").arg(mFile->fileName(), mFile->errorString()));
}
