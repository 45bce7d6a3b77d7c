#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "DatabaseRecord.h"
#include "ExportRun.h"
#include "Survey.h"

// GIS files through GDAL: one point layer "measurements" on WGS 84, one feature per record.

// One record as a GIS file holds it.
struct GisRecord {
    SurveyRecord survey;  // time, RL, Qd, series texts, position, colour code, series time
    int position = 0;     // the record number the measurement file shows (1-based)
    std::optional<qint32> averageCounter;
    std::optional<double> temperature;  // °C
    std::optional<double> humidity;
    QString colour, angle, device, serial;
    bool unreadablePosition = false;  // it has position texts, but in a form that is not decimal degrees
};

// What writing a GIS file came to.
struct GisFileResult {
    bool written = false;
    QString error;            // why not, when not written
    int leftOut = 0;          // records without a position the format cannot hold
    int withoutGeometry = 0;  // records without a position, in the file without a geometry
    int unreadable = 0;       // records whose position texts could not be read (degrees and minutes)
};

bool isGisFormat(ExportFormat format);
// Whether the format holds records without a position (as features without a geometry).
bool keepsRecordsWithoutPosition(ExportFormat format);
// Every file the format writes for `fileName`: the shapefile's companions too.
QStringList gisFileNames(const QString& fileName, ExportFormat format);
// The field names in the file: a shapefile's are cut to 10 characters by a fixed mapping.
QStringList gisFieldNames(ExportFormat format);

GisRecord gisRecord(int position, const DatabaseRecord& r, const QString& device, const QString& serial,
                    const QDateTime& seriesTime, std::optional<bool> is15m, int language);

// Writes the records, with the class and the verdict of their series under the default rule set. The file
// appears, replacing earlier ones, only when complete.
GisFileResult writeGisFile(const QString& fileName, ExportFormat format, const QList<GisRecord>& records,
                           int language);

// For the evaluation window's "Save as GIS file…": the survey as read for the evaluation, in the format of
// the name's extension (a name without a GIS extension gets ".gpkg"). Fields the survey does not carry
// (average counter, temperature, humidity, angle) stay empty. `error` is in the user's language.
GisFileResult saveSurveyAsGisFile(const QString& fileName, const Survey& survey, int language);
