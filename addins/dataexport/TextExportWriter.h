#pragma once

#include <QFile>

#include "ExportWriter.h"

// Tab-separated text, CR LF line ends, in the system's 8-bit encoding.
class TextExportWriter final : public ExportWriter {
public:
    void open(const QString& fileName, const QStringList& headings) override;
    void writeRow(const ExportRow& fields) override;
    void finish() override;

private:
    void writeLine(const QStringList& fields);
    QFile mFile;
};
