#pragma once

#include <QList>
#include <QString>

#include "ExportRun.h"
#include "ExportWriter.h"
#include "GisFile.h"

// The export run's GIS file: keeps every record, then writes the file at the end in one go, as the class
// and the verdict of a record depend on its whole series.
class GisExportWriter final : public ExportWriter {
public:
    GisExportWriter(ExportFormat format, int language) : mFormat(format), mLanguage(language) {}
    void open(const QString& fileName, const QStringList& headings) override;
    void writeRow(const ExportRow&) override {}
    void writeRecord(const ExportRecord& record) override;
    void finish() override;
    int leftOut() const override { return mResult.leftOut; }
    int withoutGeometry() const override { return mResult.withoutGeometry; }
    int unreadablePositions() const override { return mResult.unreadable; }

private:
    ExportFormat mFormat;
    int mLanguage;
    QString mFileName;
    QList<GisRecord> mRecords;
    GisFileResult mResult;
};
