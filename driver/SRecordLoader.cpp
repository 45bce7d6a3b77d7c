/*
 * Reads S-record text into a FirmwareImage line by line, stopping at the first problem and
 * reporting its kind, line and address range. A loader erases the image when it is built and
 * counts lines from one. An S7, S8 or S9 record moves it to Ended, after which only an intact data
 * record fails the file. report() turns an otherwise clean run into NoData or NoEndRecord where
 * fitting. The two load functions split text held in memory or read from a device in 64 KiB
 * chunks, taking CR, LF or CR LF each as one line ending.
 */
#include "SRecordLoader.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include "FirmwareFile.h"
#include "FirmwareImage.h"
#include "LoaderInternals.h"

SRecordLoader::SRecordLoader(FirmwareImage& image) : mImage(image) { mImage.erase(); }

namespace {

int addressDigits(char type) {
    switch (type) {
        case '1':
            return 4;
        case '2':
            return 6;
        case '3':
            return 8;
        default:
            return 0;  // header, count and end records carry nothing for the image
    }
}

}  // namespace

// Records the current line number with the kind, so the report names the failing line; the Failed
// state makes addLine ignore every later line.
void SRecordLoader::fail(FirmwareFileProblem::Kind kind, qint64 first, qint64 last) {
    mState = State::Failed;
    mReport.problem.kind = kind;
    mReport.problem.line = mLine;
    mReport.problem.first = first;
    mReport.problem.last = last;
}

void SRecordLoader::addLine(QByteArrayView line) {
    if (mState == State::Failed) return;
    ++mLine;
    const bool valid = FirmwareFile::isValidSRecordLine(line);
    const int digits = valid ? addressDigits(line[1]) : 0;
    // The count must at least cover the address and the checksum, or the record is damaged.
    const qsizetype dataDigits = line.size() - 4 - digits - 2;
    const bool damaged = !valid || dataDigits < 0;
    // After the end record, damaged lines and header, count or end records are passed over; only
    // an intact data record fails the file.
    if (mState == State::Ended) {
        if (!damaged && digits > 0) fail(FirmwareFileProblem::Kind::DataAfterEnd);
        return;
    }
    if (damaged) return fail(FirmwareFileProblem::Kind::DamagedLine);
    // Header and record-count lines fall here too and leave the image untouched.
    if (digits == 0) {
        const char type = line[1];
        if (type == '7' || type == '8' || type == '9') mState = State::Ended;
        return;
    }
    const qint64 address = line.sliced(4, digits).toLongLong(nullptr, 16);
    const QByteArray data = QByteArray::fromHex(line.sliced(4 + digits, dataDigits).toByteArray());
    // A record with no data bytes neither stores anything nor widens the reported range.
    if (data.isEmpty()) return;
    const qint64 last = address + data.size() - 1;
    // Data reaching past the image fails the file with the record's own range. For example, 4
    // bytes at 0x7FFFE give 0x7FFFE to 0x80001, since the image ends at kSize 0x80001.
    if (!mImage.store(address, data)) return fail(FirmwareFileProblem::Kind::OutsideArea, address, last);
    // A negative lowest marks that nothing has been stored yet, so the first data record sets it.
    mReport.lowest = mReport.lowest < 0 ? address : qMin(mReport.lowest, address);
    mReport.highest = qMax(mReport.highest, last);
}

SRecordLoader::Report SRecordLoader::report() const {
    Report report = mReport;
    if (mState == State::Failed) return report;
    // A negative highest means no data record stored any byte.
    if (mReport.highest < 0)
        report.problem.kind = FirmwareFileProblem::Kind::NoData;
    else if (mState != State::Ended)
        report.problem.kind = FirmwareFileProblem::Kind::NoEndRecord;
    return report;
}

// Feeds each line until the loader finishes. For example, "A\r\nB" feeds "A" and "B", while
// "A\r\rB" also feeds the empty line between the two CRs.
bool SRecordLoader::load(QByteArrayView text, FirmwareImage& image, Report* report) {
    SRecordLoader loader(image);
    qsizetype start = 0;
    while (start < text.size() && !loader.finished()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        loader.addLine(text.sliced(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    if (report) *report = loader.report();
    return loader.succeeded();
}

bool SRecordLoader::load(QIODevice& device, FirmwareImage& image, Report* report) {
    SRecordLoader loader(image);
    constexpr qint64 chunk = 64 * 1024;
    QByteArray buffer;
    qsizetype head = 0;  // start of the unread part of buffer
    bool atEnd = false;
    while (!loader.finished()) {
        qsizetype end = head;
        while (end < buffer.size() && buffer[end] != '\r' && buffer[end] != '\n') ++end;
        // A CR at the end of what has arrived may be the first half of CR LF.
        const bool complete =
            end < buffer.size() && (buffer[end] == '\n' || end + 1 < buffer.size() || atEnd);
        if (!complete) {
            // At the end of input, a last line without a terminator is still fed, and an empty
            // remainder is not.
            if (atEnd) {
                if (end > head) loader.addLine(QByteArrayView(buffer).sliced(head, end - head));
                break;
            }
            // Dropping the consumed part keeps the buffer near one chunk plus one partial line.
            buffer.remove(0, head);
            head = 0;
            const QByteArray more = device.read(chunk);
            // An empty read ends the input, unless a file device reports an error, which throws
            // LoaderFileError so that a short read is not taken for the end of the file.
            if (more.isEmpty()) {
                const auto* file = qobject_cast<const QFileDevice*>(&device);
                if (file && file->error() != QFileDevice::NoError)
                    throw LoaderFileError(
                        QStringLiteral("Cannot read the firmware file: %1").arg(file->errorString()));
                atEnd = true;
            }
            buffer += more;
            continue;
        }
        loader.addLine(QByteArrayView(buffer).sliced(head, end - head));
        // Same CR LF merging as the in-memory variant; the completeness test above guarantees the
        // LF has arrived when it exists.
        if (buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n') ++end;
        head = end + 1;
    }
    if (report) *report = loader.report();
    return loader.succeeded();
}
