#pragma once

#include <QList>
#include <QString>

#include "ExportWriter.h"

struct lxw_workbook;
struct lxw_worksheet;

// An .xlsx workbook with one sheet: headings as text in row 1, one row per record, fields that are numbers
// stored as numbers, columns fitted to their contents. Rows stream to disk, so memory stays flat however
// many records there are. The workbook replaces an earlier file of its name only when it was saved whole.
class WorkbookWriter final : public ExportWriter {
public:
    explicit WorkbookWriter(int language);
    ~WorkbookWriter() override;

    void open(const QString& fileName, const QStringList& headings) override;
    void writeRow(const ExportRow& fields) override;
    void fitColumns() override;
    void finish() override;

private:
    void noteWidth(int column, qsizetype characters);

    int mLanguage;
    QString mFileName;
    QString mPartName;  // where the workbook is written until it is complete
    lxw_workbook* mWorkbook = nullptr;
    lxw_worksheet* mSheet = nullptr;
    int mRow = 0;
    QList<qsizetype> mWidths;
};
