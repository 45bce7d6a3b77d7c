#include "WorkbookWriter.h"

#include <QFile>

#include <xlsxwriter.h>

#include "ExportTexts.h"
#include "FStr.h"

namespace {

constexpr int kFileError = 75;

QString lxwText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

}  // namespace

WorkbookWriter::WorkbookWriter(int language) : mLanguage(language) {}

WorkbookWriter::~WorkbookWriter() {
    // A workbook abandoned after a failure is closed so its temporary files go; the run already failed.
    if (mWorkbook) workbook_close(mWorkbook);
}

void WorkbookWriter::open(const QString& fileName, const QStringList& headings) {
    mFileName = fileName;
    // The workbook itself is only written when it is saved; find out now whether the file can be made.
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ExportError(ExportFailure::Other, kFileError,
                              QStringLiteral("Cannot create %1: %2").arg(fileName, probe.errorString()));
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(fileName);
    mWorkbook = workbook_new_opt(name.constData(), &options);
    if (!mWorkbook)
        throw ExportError(ExportFailure::WorkbookStart, 0, QStringLiteral("Cannot create a workbook for %1").arg(fileName));
    const QByteArray sheetName = FStr(exportTexts(), mLanguage, 181).toUtf8();
    mSheet = workbook_add_worksheet(mWorkbook, sheetName.constData());
    if (!mSheet) throw ExportError(ExportFailure::WorkbookStart, 0, QStringLiteral("Cannot add the worksheet"));
    for (int column = 0; column < headings.size(); ++column) {
        const QByteArray text = headings[column].toUtf8();
        const lxw_error e = worksheet_write_string(mSheet, 0, static_cast<lxw_col_t>(column), text.constData(), nullptr);
        if (e != LXW_NO_ERROR) throw ExportError(ExportFailure::WorkbookRow, e, lxwText(e));
        noteWidth(column, headings[column].size());
    }
    mRow = 1;
}

void WorkbookWriter::writeRow(const ExportRow& fields) {
    for (int column = 0; column < fields.size(); ++column) {
        const ExportCell& field = fields[column];
        lxw_error e;
        if (field.number) {
            e = worksheet_write_number(mSheet, static_cast<lxw_row_t>(mRow), static_cast<lxw_col_t>(column),
                                       *field.number, nullptr);
        } else if (field.text.isEmpty()) {
            e = LXW_NO_ERROR;  // an empty cell stays empty
        } else {
            const QByteArray text = field.text.toUtf8();
            e = worksheet_write_string(mSheet, static_cast<lxw_row_t>(mRow), static_cast<lxw_col_t>(column),
                                       text.constData(), nullptr);
        }
        if (e != LXW_NO_ERROR) throw ExportError(ExportFailure::WorkbookRow, e, lxwText(e));
        noteWidth(column, field.text.size());
    }
    ++mRow;
}

void WorkbookWriter::noteWidth(int column, qsizetype characters) {
    if (mWidths.size() <= column) mWidths.resize(column + 1, 0);
    mWidths[column] = qMax(mWidths[column], characters);
}

void WorkbookWriter::fitColumns() {
    for (int column = 0; column < mWidths.size(); ++column) {
        // Character count plus a little room, as a spreadsheet fits a column; 255 is the format's limit.
        const double width = qMin(255.0, mWidths[column] * 1.1 + 2);
        const lxw_error e = worksheet_set_column(mSheet, static_cast<lxw_col_t>(column),
                                                 static_cast<lxw_col_t>(column), width, nullptr);
        if (e != LXW_NO_ERROR) throw ExportError(ExportFailure::WorkbookFit, e, lxwText(e));
    }
}

void WorkbookWriter::finish() {
    lxw_workbook* workbook = mWorkbook;
    mWorkbook = nullptr;
    const lxw_error e = workbook_close(workbook);
    if (e != LXW_NO_ERROR) throw ExportError(ExportFailure::WorkbookSave, e, lxwText(e));
}
