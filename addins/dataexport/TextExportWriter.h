#pragma once

#include <optional>

#include "ExportWriter.h"
#include "SafeFileWriter.h"

// Tab-separated text, CR LF line ends, in the system's 8-bit encoding. The file appears, replacing an earlier
// one, only when every line was written; until then an earlier file stays as it was.
class TextExportWriter final : public ExportWriter {
public:
    void open(const QString& fileName, const QStringList& headings) override;
    void writeRow(const ExportRow& fields) override;
    void finish() override;

private:
    void writeLine(const QStringList& fields);
    std::optional<SafeFileWriter> mFile;
};
