#include "ExportRun.h"

#include <QScopeGuard>
#include <cmath>

#include "ErrorNumbers.h"
#include "ExportFileRules.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "GisExportWriter.h"
#include "ModelTable.h"
#include "TextExportWriter.h"
#include "WorkbookWriter.h"

namespace {

void requireSuccess(ExportSource& source) {
    if (!source.success())
        throw ExportError(ExportFailure::Communication, 0, QStringLiteral("The device does not answer"));
}

// Times one step of the run and passes on the time it still needs, once that can be told.
class StepClock {
public:
    StepClock(const Clock& clock, const std::function<void(qint64)>& onRemaining)
        : mClock(clock), mOnRemaining(onRemaining), mStart(clock.elapsedMs()) {
        if (mOnRemaining) mOnRemaining(0);
    }
    void progress(qint64 done, qint64 total) const {
        if (!mOnRemaining) return;
        const std::optional<qint64> left =
            ExportRun::remainingSeconds((mClock.elapsedMs() - mStart) / 1000.0, done, total);
        if (left) mOnRemaining(*left);
    }

private:
    const Clock& mClock;
    const std::function<void(qint64)>& mOnRemaining;
    qint64 mStart;
};

}  // namespace

ExportRun::ExportRun(ExportSource& source, ExportOptions options)
    : mSource(source), mOptions(std::move(options)) {}

std::optional<qint64> ExportRun::remainingSeconds(double elapsedSeconds, qint64 done, qint64 total) {
    if (done >= total) return 0;
    if (done < 1 || elapsedSeconds < 1.0) return std::nullopt;
    const double estimate =
        std::floor(elapsedSeconds / static_cast<double>(done) * static_cast<double>(total) - elapsedSeconds);
    return estimate > 0 ? static_cast<qint64>(estimate) : 0;
}

QString ExportRun::remainingText(qint64 seconds, int language) {
    if (seconds == 0) return {};
    if (seconds == 1) return FStr(exportTexts(), language, 355);
    return FStr(exportTexts(), language, 356, seconds);
}

QString ExportRun::resultText(const ExportResult& result, int language) {
    const TextTable& t = exportTexts();
    switch (result.failure) {
        case ExportFailure::None:
            if (result.exported == 0) return FStr(t, language, 363);
            if (result.exported == 1) return FStr(t, language, 364);
            return FStr(t, language, 365, result.exported);
        case ExportFailure::Communication:
            return FStr(t, language, 372) + QLatin1String(": ") + FStr(t, language, 373);
        case ExportFailure::WorkbookStart:
            return FStr(t, language, 401);
        case ExportFailure::WorkbookRow:
            return FStr(t, language, 402);
        case ExportFailure::WorkbookFit:
            return FStr(t, language, 406);
        case ExportFailure::WorkbookSave:
            return FStr(t, language, 407);
        case ExportFailure::Other:
            return FStr(t, language, 408, result.errorNumber, result.errorDescription);
    }
    return {};
}

QStringList ExportRun::positionTexts(const ExportResult& result, int language) {
    QStringList texts;
    if (result.leftOut > 0) texts << FStr(exportTexts(), language, 437, result.leftOut);
    if (result.withoutGeometry > 0) texts << FStr(exportTexts(), language, 438, result.withoutGeometry);
    if (result.unreadablePositions > 0)
        texts << FStr(exportTexts(), language, 439, result.unreadablePositions);
    return texts;
}

ExportResult ExportRun::run() {
    ExportResult result;
    if (mOptions.waypoints)
        result.waypointFileName = waypointFileName(mOptions.fileName, *mOptions.waypoints);
    // Whatever happens, later callers of the driver find it checking the database again.
    auto release = qScopeGuard([this] { mSource.releaseDatabase(); });
    try {
        exportRecords(result);
    } catch (const ExportError& e) {
        result.failure = e.kind();
        result.errorNumber = e.number();
        result.errorDescription = e.description();
    } catch (const std::exception& e) {
        result.failure = ExportFailure::Other;
        result.errorNumber = kInternalError;
        result.errorDescription = QString::fromUtf8(e.what());
    }
    if (result.failure == ExportFailure::None && keepCopy && result.count > 0)
        result.kept = keepCopy(result.keepError);
    if (result.failure == ExportFailure::None && mOptions.clearAfterwards && result.count > 0) {
        if (keepCopy && !result.kept)
            result.deletionFailure = DeletionFailure::NotKept;
        else
            deleteRecords(result.count, result);
    }
    return result;
}

void ExportRun::exportRecords(ExportResult& result) {
    const QString serial = mSource.serialNumber();
    requireSuccess(mSource);
    const QString device = mSource.shortVersion();
    requireSuccess(mSource);
    // The identification is asked for once here (a newer instrument then sends its database when it changed)
    // and once more before deleting; the records are read from what arrived now.
    {
        const StepClock download(*clock, onRemaining);
        qint64 reported = -1;
        mSource.pinDatabase([&](qint64 received, qint64 announced) {
            // Lines that carry no image bytes (the header, the end) bring no news.
            if (received == reported) return;
            reported = received;
            if (onDownload) onDownload(received, announced);
            download.progress(received, announced);
        });
    }
    requireSuccess(mSource);
    const int count = mSource.recordCount();
    requireSuccess(mSource);
    result.count = count;
    if (count == 0) return;
    if (onProgress) onProgress(0, count);

    // The writers replace earlier files of the same names only once each new one is complete, so a run that
    // fails leaves them as they were.
    const CellRules rules{mOptions.language, mOptions.locale, mOptions.celsius};
    // The column set and the 15 m column follow the driver, asked again for every line.
    auto columns = [this](ColumnSet& set, bool& with15m) {
        set = isHpvDevice(mSource.deviceName()) ? ColumnSet::B : ColumnSet::A;
        with15m = mSource.has15mData();
    };
    ColumnSet set;
    bool with15m;
    columns(set, with15m);

    std::unique_ptr<ExportWriter> writer =
        makeWriter ? makeWriter()
        : isGisFormat(mOptions.format)
            ? std::unique_ptr<ExportWriter>(new GisExportWriter(mOptions.format, mOptions.language))
        : mOptions.format == ExportFormat::Text
            ? std::unique_ptr<ExportWriter>(new TextExportWriter)
            : std::unique_ptr<ExportWriter>(new WorkbookWriter(mOptions.language));
    writer->open(mOptions.fileName, headings(set, with15m, rules));
    std::optional<WaypointFile> waypoints;
    if (mOptions.waypoints) {
        waypoints.emplace(*mOptions.waypoints);
        waypoints->open(result.waypointFileName);
    }

    const StepClock reading(*clock, onRemaining);
    for (int i = 0; i < count; ++i) {
        clock->processEvents();
        DatabaseRecord r;
        mSource.record(i, r);
        requireSuccess(mSource);
        if (onRecord) onRecord(i, r);
        if (!r.Deleted) {
            columns(set, with15m);
            ExportRow cells;
            try {
                cells = recordCells(set, with15m, i + 1, r, device, serial, rules);
            } catch (const ExportFieldError& e) {
                throw ExportError(ExportFailure::Other, 13, QString::fromUtf8(e.what()));
            }
            writer->writeRecord({i + 1, r, device, serial, mSource.seriesTime(i), mSource.is15m(i), cells});
            if (waypoints) {
                const QString line = waypointLine(*mOptions.waypoints, i + 1, r, serial, mOptions.locale);
                if (!line.isEmpty()) waypoints->write(line);
            }
            ++result.exported;
        }
        if (onProgress) onProgress(i + 1, count);
        reading.progress(i + 1, count);
    }

    // Badly fitted columns still leave complete data: save it, then report.
    std::optional<ExportError> fitFailure;
    try {
        writer->fitColumns();
    } catch (const ExportError& e) {
        fitFailure = e;
    }
    writer->finish();
    result.leftOut = writer->leftOut();
    result.withoutGeometry = writer->withoutGeometry();
    result.unreadablePositions = writer->unreadablePositions();
    // Without a GPS file of its own, the new file gets none an earlier export left beside it: those waypoints
    // would pass for the new records'. Only now, so a run that failed loses nothing.
    if (waypoints)
        waypoints->close();
    else
        ExportFileRules::removeEarlierWaypointFile(mOptions.fileName);
    if (fitFailure) throw *fitFailure;
}

bool ExportRun::removeEach(int count, ExportResult& result, bool countDeleted) {
    const StepClock deleting(*clock, onRemaining);
    if (onDeletion) onDeletion(0, count);
    for (int i = count - 1; i >= 0; --i) {
        mSource.removeRecord(i);
        // An instrument that stopped answering would cost a time-out for every record left.
        if (!mSource.success()) {
            result.deletionFailure = DeletionFailure::NoAnswer;
            return false;
        }
        if (countDeleted) ++result.deleted;
        if (onDeletion) onDeletion(count - i, count);
        deleting.progress(count - i, count);
    }
    return true;
}

void ExportRun::deleteRecords(int count, ExportResult& result) {
    if (const std::optional<qint64> read = mSource.databaseIdentification()) {
        deleteSeries(*read, count, result);
        return;
    }
    if (!removeEach(count, result, true)) return;
    mSource.refresh();
    if (!mSource.success()) {
        result.deletionFailure = DeletionFailure::NoAnswer;
        return;
    }
    result.cleared = true;
}

// A newer instrument's database was read as one image and deletes whole series, answering nothing: its
// identification, asked for before and after, is what shows that the records deleted are those exported and
// that the instrument acted on it.
void ExportRun::deleteSeries(qint64 identification, int count, ExportResult& result) {
    const std::optional<qint64> before = mSource.queryDatabaseIdentification();
    if (!mSource.success() || !before) {
        result.deletionFailure = DeletionFailure::NoAnswer;
        return;
    }
    if (*before != identification) {
        result.deletionFailure = DeletionFailure::Changed;
        return;
    }
    // The instrument answers nothing to a deletion, so none counts as known until the end shows them all.
    if (!removeEach(count, result, false)) return;
    const std::optional<qint64> after = mSource.queryDatabaseIdentification();
    if (!mSource.success() || !after) {
        result.deletionFailure = DeletionFailure::NoAnswer;
        return;
    }
    if (*after == identification) {
        result.deletionFailure = DeletionFailure::Unchanged;
        return;
    }
    result.deleted = count;
    result.cleared = true;
}
