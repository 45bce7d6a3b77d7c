#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "DatabaseRecord.h"
#include "ExportCell.h"

// Why a run failed; each kind has its own message and its own way back for the operator.
enum class ExportFailure {
    None,
    Communication,  // the instrument stopped answering
    WorkbookStart,  // the workbook could not be created or prepared
    WorkbookRow,    // a row could not be written
    WorkbookFit,    // the column widths could not be fitted (the data is complete)
    WorkbookSave,   // the workbook could not be saved and closed
    Other,          // anything else: a file that cannot be created or written, a bad field
};

class ExportError : public std::runtime_error {
public:
    ExportError(ExportFailure kind, int number, const QString& description)
        : std::runtime_error(description.toStdString()), mKind(kind), mNumber(number) {}
    ExportFailure kind() const { return mKind; }
    int number() const { return mNumber; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    ExportFailure mKind;
    int mNumber;
};

// One exported record with what the run knows about it; `cells` are its line in the measurement file.
struct ExportRecord {
    int position;  // the record number + 1
    const DatabaseRecord& record;
    const QString& device;
    const QString& serial;
    QDateTime seriesTime;       // the series header's time, where the instrument keeps one
    std::optional<bool> is15m;  // where the instrument says so
    const ExportRow& cells;
};

// The measurement file: the headings line (texts), one line per record, then finish. Failures are thrown
// as ExportError of the matching kind.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    virtual void open(const QString& fileName, const QStringList& headings) = 0;
    virtual void writeRow(const ExportRow& fields) = 0;
    // A record; the line of its cells, unless the format makes more of the record than its cells.
    virtual void writeRecord(const ExportRecord& record) { writeRow(record.cells); }
    // Fits the column widths where the format has any; a failure here leaves the data complete.
    virtual void fitColumns() {}
    // Saves and closes.
    virtual void finish() = 0;
    // After finish(): records without a position left out of the file (formats that hold only points),
    // those kept without a geometry, and those whose position texts could not be read.
    virtual int leftOut() const { return 0; }
    virtual int withoutGeometry() const { return 0; }
    virtual int unreadablePositions() const { return 0; }
};
