#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Clock.h"
#include "ExportCells.h"
#include "ExportSource.h"
#include "ExportWriter.h"
#include "WaypointFile.h"

enum class ExportFormat { Workbook, Text, GeoPackage, GeoJson, Kml, Gpx, Shapefile, Csv };

struct ExportOptions {
    QString fileName;
    ExportFormat format = ExportFormat::Workbook;
    std::optional<WaypointFormat> waypoints;
    bool celsius = true;
    bool clearAfterwards = false;
    int language = 11000;
    QLocale locale;
};

// Why the records were not all deleted after a clean export.
enum class DeletionFailure {
    None,
    NoAnswer,   // an exchange failed; deleting stopped there
    Unchanged,  // the instrument answered, but its database is the same as before
    Changed,    // the database changed after it was read: deleting it would lose records nobody exported
    NotKept,    // the copy for the archive failed (keepCopy); nothing was deleted
};

struct ExportResult {
    int count = 0;     // records in the instrument
    int exported = 0;  // records written (deleted ones are skipped)
    ExportFailure failure = ExportFailure::None;
    int errorNumber = 0;
    QString errorDescription;
    bool cleared = false;  // the instrument's records were deleted
    DeletionFailure deletionFailure = DeletionFailure::None;
    int deleted = 0;  // records known to be deleted from the instrument
    QString waypointFileName;
    bool kept = false;            // keepCopy took the records
    QString keepError;            // why keepCopy did not
    int leftOut = 0;              // records without a position that a GIS file of points cannot hold
    int withoutGeometry = 0;      // records without a position, kept in a GIS file without a geometry
    int unreadablePositions = 0;  // records whose position texts could not be read (degrees and minutes)
};

// One export: reads every record, writes the measurement file and the optional GPS file, and deletes the
// instrument's records only when every file was written and closed without error.
class ExportRun {
public:
    ExportRun(ExportSource& source, ExportOptions options);

    // While an instrument that hands out its database as a whole sends it: the bytes received so far and
    // the size it announced.
    std::function<void(qint64 received, qint64 announced)> onDownload;
    // Called after each record with the records done so far and the count.
    std::function<void(int done, int count)> onProgress;
    // While the records are deleted: the records done so far and the count.
    std::function<void(int done, int count)> onDeletion;
    // The time left for the step under way (download, records, deletion), in seconds: 0 as each step starts,
    // then the estimate once there is something to estimate from.
    std::function<void(qint64 seconds)> onRemaining;
    // Times the run and lets pending events run once per record; the real clock unless replaced (tests).
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    // Replaces the writer of the chosen format (tests).
    std::function<std::unique_ptr<ExportWriter>()> makeWriter;
    // Called with each record as it is read, so that a copy can be kept.
    std::function<void(int number, const DatabaseRecord& r)> onRecord;
    // Called once the files are written and before anything is deleted; false, with the reason in `error`,
    // keeps every record in the instrument.
    std::function<bool(QString& error)> keepCopy;

    ExportResult run();

    // The time left when `done` of `total` took `elapsedSeconds`, rounded down; none while there is nothing
    // to go by yet (nothing done, or less than a second gone, when a first step's delay would make the figure
    // jump).
    static std::optional<qint64> remainingSeconds(double elapsedSeconds, qint64 done, qint64 total);
    // The estimate as the export page shows it; empty at 0.
    static QString remainingText(qint64 seconds, int language);
    // The message for a result, in the export's language: the result text or the failure's text.
    static QString resultText(const ExportResult& result, int language);
    // What became of the records without a position in a GIS file, one line each; empty for none.
    static QStringList positionTexts(const ExportResult& result, int language);

private:
    void exportRecords(ExportResult& result);
    void deleteRecords(int count, ExportResult& result);
    // Asks for every record's deletion, last first, stopping at the first the instrument does not answer;
    // false then. `countDeleted` where an answer shows the record gone.
    bool removeEach(int count, ExportResult& result, bool countDeleted);
    void deleteSeries(qint64 identification, int count, ExportResult& result);

    ExportSource& mSource;
    ExportOptions mOptions;
};
