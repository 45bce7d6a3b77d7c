#include "WorkbookWriter.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <clocale>
#include <filesystem>
#include <system_error>
#if !defined(_WIN32)
#include <locale.h>
#endif

#include "ErrorNumbers.h"
#include "ExportTexts.h"
#include "FStr.h"

namespace {

QString lxwText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// The workbook library prints numbers with the C library, which follows the process's locale: under German
// settings 137.25 would reach the file as "137,25", a cell no spreadsheet program can read. While it works,
// this thread prints numbers the C way; the rest of the program keeps the user's settings.
class CNumbers {
public:
#if defined(_WIN32)
    CNumbers() : mPerThread(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
        const char* current = setlocale(LC_NUMERIC, nullptr);
        if (current) mEarlier = current;
        setlocale(LC_NUMERIC, "C");
    }
    ~CNumbers() {
        setlocale(LC_NUMERIC, mEarlier.c_str());
        _configthreadlocale(mPerThread);
    }

private:
    int mPerThread;
    std::string mEarlier = "C";
#else
    CNumbers() : mC(newlocale(LC_NUMERIC_MASK, "C", duplocale(uselocale(nullptr)))) {
        if (mC) mEarlier = uselocale(mC);
    }
    ~CNumbers() {
        if (!mC) return;
        uselocale(mEarlier);
        freelocale(mC);
    }

private:
    locale_t mC;
    locale_t mEarlier = nullptr;
#endif
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;
};

std::filesystem::path pathOf(const QString& fileName) {
    return std::filesystem::path(QDir::toNativeSeparators(fileName).toStdU16String());
}

// A new, empty file beside `fileName` for the workbook to be written to; it proves the folder can be written.
QString createPartFile(const QString& fileName, QString& reason) {
    const QFileInfo target(fileName);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name =
            target.absolutePath() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        reason = file.errorString();
        if (!QFileInfo::exists(name)) break;  // only a name taken already is worth another try
    }
    return {};
}

// A complete workbook ends with the zip archive's end record; a write that failed unnoticed does not.
bool endsLikeAWorkbook(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || !file.seek(file.size() - 22)) return false;
    return file.read(4) == QByteArrayLiteral("PK\x05\x06");
}

}  // namespace

WorkbookWriter::WorkbookWriter(int language) : mLanguage(language) {}

WorkbookWriter::~WorkbookWriter() {
    // A workbook abandoned after a failure is closed so its temporary files go; the run already failed, and
    // an earlier file of the same name stays as it was.
    if (mWorkbook) {
        const CNumbers numbers;
        workbook_close(mWorkbook);
    }
    if (!mPartName.isEmpty()) QFile::remove(mPartName);
}

void WorkbookWriter::open(const QString& fileName, const QStringList& headings) {
    mFileName = fileName;
    // The workbook is written under another name beside the file and takes its name only once it is complete,
    // so an earlier file stays as it was until then. Finding out now whether the folder can be written spares
    // reading every record for nothing.
    const QFileInfo existing(fileName);
    QString reason;
    if (existing.exists() && !existing.isFile())
        reason = QStringLiteral("it is not a file");
    else if (existing.exists() && !existing.isWritable())
        reason = QStringLiteral("the file is write-protected");
    else
        mPartName = createPartFile(fileName, reason);
    if (mPartName.isEmpty())
        throw ExportError(ExportFailure::Other, kFileError,
                          QStringLiteral("Cannot create %1: %2").arg(fileName, reason));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(mPartName);
    mWorkbook = workbook_new_opt(name.constData(), &options);
    if (!mWorkbook)
        throw ExportError(ExportFailure::WorkbookStart, 0,
                          QStringLiteral("Cannot create a workbook for %1").arg(fileName));
    const QByteArray sheetName = FStr(exportTexts(), mLanguage, 181).toUtf8();
    mSheet = workbook_add_worksheet(mWorkbook, sheetName.constData());
    if (!mSheet)
        throw ExportError(ExportFailure::WorkbookStart, 0, QStringLiteral("Cannot add the worksheet"));
    for (int column = 0; column < headings.size(); ++column) {
        const QByteArray text = headings[column].toUtf8();
        const lxw_error e =
            worksheet_write_string(mSheet, 0, static_cast<lxw_col_t>(column), text.constData(), nullptr);
        if (e != LXW_NO_ERROR) throw ExportError(ExportFailure::WorkbookRow, e, lxwText(e));
        noteWidth(column, headings[column].size());
    }
    mRow = 1;
}

void WorkbookWriter::writeRow(const ExportRow& fields) {
    const CNumbers numbers;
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
    lxw_error e;
    {
        const CNumbers numbers;
        e = workbook_close(workbook);
    }
    if (e != LXW_NO_ERROR) throw ExportError(ExportFailure::WorkbookSave, e, lxwText(e));
    if (!endsLikeAWorkbook(mPartName))
        throw ExportError(ExportFailure::WorkbookSave, kFileError,
                          QStringLiteral("Cannot write %1: the workbook was cut short").arg(mFileName));
    // The new file keeps the access rights the earlier one had.
    if (QFileInfo::exists(mFileName)) QFile::setPermissions(mPartName, QFile::permissions(mFileName));
    std::error_code error;
    std::filesystem::rename(pathOf(mPartName), pathOf(mFileName), error);
    if (error)
        throw ExportError(
            ExportFailure::WorkbookSave, kFileError,
            QStringLiteral("Cannot write %1: %2").arg(mFileName, QString::fromLocal8Bit(error.message())));
    mPartName.clear();
}
