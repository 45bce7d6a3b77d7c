/*
 * Turns exported records into one point layer through GDAL's C API, with one feature per record
 * and a fixed list of 24 fields. writeGisFile first counts the records it will leave out or could
 * not place, then works out each series' class and verdict. writeDataset builds the layer in a
 * temporary folder beside the target and checks the written file by reading it back, and only then
 * is every file moved into place. gisRecord builds the records from the instrument's database
 * records, and saveSurveyAsGisFile builds them from an evaluated survey. Per-format choices are
 * made as the layer and its fields are created: driver name, field types, widths, name lengths,
 * and a geometry or plain columns.
 */
#include "GisFile.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>

#include "ErrorNumbers.h"
#include "Evaluation.h"
#include "ExportCells.h"
#include "ExportFileRules.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "NumberText.h"
#include "PositionText.h"
#include "ScopedCNumericLocale.h"

namespace {

// Each kind maps to an OGR field type in writeDataset's addField; DateTime becomes text for
// shapefiles and KML.
enum class Kind { Integer, Real, Text, DateTime };

struct Field {
    const char* name;
    const char* shortName;  // the shapefile's: at most 10 characters
    Kind kind;
};

// A field's position here is its index everywhere else: fieldText and the feature loop address
// fields by number, so 5 to 14 are the ten series texts, 17 the colour, 22 the class and 23 the
// verdict. Inserting an entry shifts all of these.
constexpr Field kFields[] = {
    {"record", "record", Kind::Integer},
    {"time", "time", Kind::DateTime},
    {"rl", "rl", Kind::Real},
    {"qd", "qd", Kind::Real},
    {"average_counter", "avg_count", Kind::Integer},
    {"location", "location", Kind::Text},
    {"street", "street", Kind::Text},
    {"remark", "remark", Kind::Text},
    {"operator", "operator", Kind::Text},
    {"km", "km", Kind::Text},
    {"section", "section", Kind::Text},
    {"line", "line", Kind::Text},
    {"direction", "direction", Kind::Text},
    {"type", "type", Kind::Text},
    {"standard", "standard", Kind::Text},
    {"temperature", "temp", Kind::Real},
    {"humidity", "humidity", Kind::Real},
    {"colour", "colour", Kind::Text},
    {"angle", "angle", Kind::Text},
    {"series_time", "ser_time", Kind::DateTime},
    {"device", "device", Kind::Text},
    {"serial_number", "serial_no", Kind::Text},
    {"class", "class", Kind::Text},
    {"verdict", "verdict", Kind::Text},
};
constexpr int kFieldCount = int(std::size(kFields));

// A null name marks a format not written through GDAL, and isGisFormat relies on that. KML asks
// for the LIBKML driver; writeDataset and readBackProblem fall back to the classic KML driver
// where LIBKML is not available.
const char* driverName(ExportFormat format) {
    switch (format) {
        case ExportFormat::GeoPackage:
            return "GPKG";
        case ExportFormat::GeoJson:
            return "GeoJSON";
        case ExportFormat::Kml:
            return "LIBKML";
        case ExportFormat::Gpx:
            return "GPX";
        case ExportFormat::Shapefile:
            return "ESRI Shapefile";
        case ExportFormat::Csv:
            return "CSV";
        default:
            return nullptr;
    }
}

void registerDrivers() {
    // GDALAllRegister runs once per process, even when several threads start a write at the same
    // time.
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// Keeps GDAL's messages off the terminal for the time of one write; the last one explains a failure.
class QuietGdal {
public:
    // The error state is reset on entry so that the last message read afterwards belongs to this
    // write; copying is deleted so that one handler push is never popped twice.
    QuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// The instrument's values are single precision: written as the 7 digits they have, not as 123.400001525879.
double shown(double value) { return QString::number(float(value), 'g', 7).toDouble(); }

QString gdalMessage() { return QString::fromUtf8(CPLGetLastErrorMsg()); }

// The instrument's clock has no zone: the time is written as a local time of unknown zone.
void setDateTime(OGRFeatureH feature, int index, const QDateTime& when) {
    // An invalid time leaves the field unset instead of writing a zero date.
    if (!when.isValid()) return;
    const QDate d = when.date();
    const QTime t = when.time();
    // Milliseconds go into the float seconds, so 5 s and 250 ms give 5.25. The zone flag is 100
    // for UTC times and 0 for all others.
    OGR_F_SetFieldDateTimeEx(feature, index, d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             float(t.second() + t.msec() / 1000.0), when.timeSpec() == Qt::UTC ? 100 : 0);
}

void setText(OGRFeatureH feature, int index, const QString& text) {
    // An empty text leaves the field unset.
    if (!text.isEmpty()) OGR_F_SetFieldString(feature, index, text.toUtf8().constData());
}

// The plain circle every KML viewer knows, tinted by the colour.
#define KML_ICON "http://maps.google.com/mapfiles/kml/shapes/placemark_circle.png"

// A point colour per verdict for the KML file (OGR feature style: red, green, blue, alpha).
const char* verdictStyle(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return "SYMBOL(id:\"" KML_ICON "\",c:#00A000FF)";
        case Verdict::Fail:
            return "SYMBOL(id:\"" KML_ICON "\",c:#E00000FF)";
        case Verdict::None:
            break;
    }
    // Verdict::None ends here and is drawn grey.
    return "SYMBOL(id:\"" KML_ICON "\",c:#808080FF)";
}

// The defaults (no class, Verdict::None) are what a record keeps when no evaluated series point
// names it.
struct SeriesOutcome {
    QString achievedClass;
    Verdict verdict = Verdict::None;
};

// The class and verdict of each record's series under the default rule set; empty without one.
QList<SeriesOutcome> outcomes(const QList<GisRecord>& records, int language) {
    // The list starts with one default outcome per record, so it can be indexed by record even
    // when the rule set does not load.
    QList<SeriesOutcome> list(records.size());
    QString message;
    const std::optional<RuleSet> rules = loadRuleSet(QStringLiteral("en1436"), language, &message);
    if (!rules) return list;
    Survey survey;
    survey.records.reserve(records.size());
    // The survey's records follow the order of `records`, so a SeriesPoint's record index names
    // the GisRecord at that position; indexes outside the list are ignored.
    for (const GisRecord& r : records) survey.records << r.survey;
    const SurveyEvaluation evaluation = evaluateSurvey(survey, *rules, EvaluationOptions{});
    for (const SeriesEvaluation& s : evaluation.series) {
        for (const SeriesPoint& p : s.points) {
            if (p.record >= 0 && p.record < list.size()) list[p.record] = {s.achievedClass, s.verdict};
        }
    }
    return list;
}

// Puts every file of the temporary folder in place beside `target`, replacing earlier ones.
QString moveIntoPlace(const QDir& from, const QString& targetFolder) {
    // Hidden files are included so that nothing the driver wrote is left behind. An existing
    // target, or a link that points to nothing, is removed first because QFile::rename does not
    // overwrite. The first failure stops the move and becomes the message.
    for (const QFileInfo& file : from.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString target = QDir(targetFolder).filePath(file.fileName());
        const QFileInfo existing(target);
        if ((existing.exists() || existing.isSymLink()) && !QFile::remove(target))
            return QStringLiteral("Cannot replace %1").arg(QDir::toNativeSeparators(target));
        if (!QFile::rename(file.filePath(), target))
            return QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(target));
    }
    return {};
}

// The text of field `field` (a Kind::Text one) for record `i`.
QString fieldText(const GisRecord& r, const SeriesOutcome& o, int field) {
    // Fields 5 to 14 are series texts 0 to 9; for example, field 9 (km) reads seriesTexts[4].
    // value() gives an empty text where the record has fewer texts.
    if (field >= 5 && field < 15) return r.survey.seriesTexts.value(field - 5);
    switch (field) {
        case 17:
            return r.colour;
        case 18:
            return r.angle;
        case 20:
            return r.device;
        case 21:
            return r.serial;
        case 22:
            return o.achievedClass;
        case 23:
            return verdictName(o.verdict);
        default:
            // Fields that are not text give an empty text; shapefile width measuring calls this
            // only for text fields.
            return {};
    }
}

// Some drivers (GeoJSON, KML, GPX, CSV) do not report a write that failed, on a full disk say: the file is
// only trusted once it reads back with every feature, since the instrument's records may be deleted next.
QString readBackProblem(const QString& path, ExportFormat format, GIntBig expected) {
    // The reset means that only errors raised while opening and counting are reported as a
    // problem. LIBKML is tried first and the classic KML driver next, in the same order as for
    // writing.
    CPLErrorReset();
    const char* const drivers[] = {driverName(format), format == ExportFormat::Kml ? "KML" : nullptr,
                                   nullptr};
    GDALDatasetH ds =
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr);
    if (!ds) return QStringLiteral("the file written cannot be read back: %1").arg(gdalMessage());
    OGRLayerH layer =
        format == ExportFormat::Gpx ? GDALDatasetGetLayerByName(ds, "waypoints") : GDALDatasetGetLayer(ds, 0);
    // TRUE forces an exact count. A missing layer counts as -1, which never equals `expected`.
    const GIntBig found = layer ? OGR_L_GetFeatureCount(layer, TRUE) : -1;
    const QString problem = CPLGetLastErrorType() >= CE_Failure ? gdalMessage() : QString();
    GDALClose(ds);
    // For example, 100 features written but 97 read back gives "holds 97 of 100 records", followed
    // by GDAL's message if there is one.
    if (found != expected || !problem.isEmpty())
        return QStringLiteral("the file written holds %1 of %2 records %3")
            .arg(found)
            .arg(expected)
            .arg(problem);
    return {};
}

QString writeDataset(const QString& path, ExportFormat format, const QList<GisRecord>& records,
                     const QList<SeriesOutcome>& outcome, GisFileResult& result) {
    GDALDriverH driver = GDALGetDriverByName(driverName(format));
    if (!driver && format == ExportFormat::Kml) driver = GDALGetDriverByName("KML");
    if (!driver)
        return QStringLiteral("GDAL has no driver for %1").arg(QString::fromLatin1(driverName(format)));

    // GPX_USE_EXTENSIONS lets the GPX file keep the fields that GPX has no element of its own for.
    char** datasetOptions = nullptr;
    if (format == ExportFormat::Gpx)
        datasetOptions = CSLSetNameValue(datasetOptions, "GPX_USE_EXTENSIONS", "YES");
    // Zero sizes and GDT_Unknown create a vector-only dataset.
    GDALDatasetH ds = GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, datasetOptions);
    CSLDestroy(datasetOptions);
    // GDAL's last message explains the failure; nothing else has been allocated yet.
    if (!ds) return gdalMessage();

    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    // x is the longitude, as every GIS file has it; GDAL 3 would otherwise follow EPSG's latitude first.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);

    char** layerOptions = nullptr;
    // RFC 7946 GeoJSON holds WGS 84 longitude and latitude. UTF-8 encoding lets the shapefile
    // store the texts whose UTF-8 byte length sets their width below.
    if (format == ExportFormat::GeoJson) layerOptions = CSLSetNameValue(layerOptions, "RFC7946", "YES");
    if (format == ExportFormat::Shapefile) layerOptions = CSLSetNameValue(layerOptions, "ENCODING", "UTF-8");
    const bool csv = format == ExportFormat::Csv;
    // The CSV file has its position as two plain columns, read by any spreadsheet.
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "measurements", csv ? nullptr : srs,
                                             csv ? wkbNone : wkbPoint, layerOptions);
    CSLDestroy(layerOptions);
    QString error;
    // Only the first error is kept, and later calls return it unchanged. An empty argument takes
    // GDAL's last message. The field and feature loops stop once an error is set.
    auto fail = [&](const QString& what) {
        if (error.isEmpty()) error = what.isEmpty() ? gdalMessage() : what;
        return error;
    };
    const bool shp = format == ExportFormat::Shapefile;
    const bool timesAsText = shp || format == ExportFormat::Kml;
    // Formats that cannot hold a record without a position skip it in the feature loop;
    // writeGisFile counts those records as left out.
    const bool keepAll = keepsRecordsWithoutPosition(format);
    GIntBig written = 0;
    if (!layer) {
        fail({});
    } else {
        QList<int> index;
        // `field` is the kFields index and is used only to measure a shapefile's texts. The CSV
        // coordinate columns pass -1, but they are Real and never shapefile fields, so it is not
        // read for them.
        auto addField = [&](const char* name, Kind kind, int field) {
            // A shapefile has dates without times, and a KML schema no date-times: their times are ISO 8601
            // texts instead.
            const OGRFieldType type = kind == Kind::Integer    ? OFTInteger
                                      : kind == Kind::Real     ? OFTReal
                                      : kind == Kind::DateTime ? (timesAsText ? OFTString : OFTDateTime)
                                                               : OFTString;
            OGRFieldDefnH defn = OGR_Fld_Create(name, type);
            // A shapefile's texts have a fixed width in bytes: as wide as the longest, so none is cut.
            if (shp && kind == Kind::DateTime) OGR_Fld_SetWidth(defn, 23);
            if (shp && kind == Kind::Text) {
                // The width is at least 1, grows to the widest UTF-8 text, and is capped at 254
                // bytes. For example, if the longest location is "Zürich", its 7 bytes give a
                // width of 7.
                int width = 1;
                for (qsizetype i = 0; i < records.size(); ++i)
                    width = std::max(width, int(fieldText(records[i], outcome[i], field).toUtf8().size()));
                OGR_Fld_SetWidth(defn, std::min(width, 254));
            }
            // A shapefile stores numbers as text of a fixed width: six decimals, not the binary's 15.
            if (shp && type == OFTReal) {
                OGR_Fld_SetWidth(defn, 18);
                OGR_Fld_SetPrecision(defn, 6);
            }
            // TRUE lets the driver adjust the definition where it cannot take it as given; if a
            // name is changed, the index lookup below finds -1 and the field is skipped.
            const bool ok = OGR_L_CreateField(layer, defn, TRUE) == OGRERR_NONE;
            OGR_Fld_Destroy(defn);
            return ok;
        };
        // The CSV's longitude and latitude columns come first, in the same order gisFieldNames
        // lists them.
        if (csv && (!addField("longitude", Kind::Real, -1) || !addField("latitude", Kind::Real, -1)))
            fail({});
        for (int f = 0; f < kFieldCount && error.isEmpty(); ++f) {
            if (!addField(shp ? kFields[f].shortName : kFields[f].name, kFields[f].kind, f)) fail({});
        }
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        // Indexes are looked up by name after creation because the CSV's two coordinate columns
        // shift the positions. A name that is not found gets -1, and set() skips that field.
        for (const Field& f : kFields) index << OGR_FD_GetFieldIndex(defn, shp ? f.shortName : f.name);
        const int lonIndex = OGR_FD_GetFieldIndex(defn, "longitude");
        const int latIndex = OGR_FD_GetFieldIndex(defn, "latitude");

        // All features go into one transaction where the driver offers one; otherwise they are
        // written one at a time. The commit below only runs when every feature went in.
        const bool transaction = error.isEmpty() && GDALDatasetStartTransaction(ds, FALSE) == OGRERR_NONE;
        for (qsizetype i = 0; i < records.size() && error.isEmpty(); ++i) {
            const GisRecord& r = records[i];
            const std::optional<GeoPoint>& position = r.survey.position;
            if (!position && !keepAll) continue;
            OGRFeatureH feature = OGR_F_Create(defn);
            // set() writes a field only where the layer has it.
            auto set = [&](int field, auto&& apply) {
                if (index[field] >= 0) apply(index[field]);
            };
            set(0, [&](int k) { OGR_F_SetFieldInteger(feature, k, r.position); });
            // Shapefile and KML get a text and other formats a date-time value; either way, an
            // invalid time leaves the field empty.
            auto setTime = [&](int k, const QDateTime& when) {
                if (!timesAsText)
                    setDateTime(feature, k, when);
                else if (when.isValid())
                    setText(feature, k, when.toString(Qt::ISODate));
            };
            set(1, [&](int k) { setTime(k, r.survey.time); });
            set(2, [&](int k) { OGR_F_SetFieldDouble(feature, k, shown(r.survey.rl)); });
            set(3, [&](int k) { OGR_F_SetFieldDouble(feature, k, shown(r.survey.qd)); });
            // Optional values stay unset when the record has none, so they are not written as
            // zero.
            if (r.averageCounter)
                set(4, [&](int k) { OGR_F_SetFieldInteger(feature, k, *r.averageCounter); });
            for (int t = 5; t < 15; ++t)
                set(t, [&](int k) { setText(feature, k, fieldText(r, outcome[i], t)); });
            if (r.temperature) set(15, [&](int k) { OGR_F_SetFieldDouble(feature, k, *r.temperature); });
            if (r.humidity) set(16, [&](int k) { OGR_F_SetFieldDouble(feature, k, *r.humidity); });
            set(17, [&](int k) { setText(feature, k, fieldText(r, outcome[i], 17)); });
            set(18, [&](int k) { setText(feature, k, fieldText(r, outcome[i], 18)); });
            set(19, [&](int k) { setTime(k, r.survey.seriesTime); });
            set(20, [&](int k) { setText(feature, k, fieldText(r, outcome[i], 20)); });
            set(21, [&](int k) { setText(feature, k, fieldText(r, outcome[i], 21)); });
            set(22, [&](int k) { setText(feature, k, fieldText(r, outcome[i], 22)); });
            set(23, [&](int k) { setText(feature, k, fieldText(r, outcome[i], 23)); });
            // With a position, CSV gets the two numbers and the other formats get a 2D point
            // carrying the layer's reference, which the feature takes ownership of. Without a
            // position, the record is kept without a geometry and counted.
            if (position) {
                if (csv) {
                    OGR_F_SetFieldDouble(feature, lonIndex, position->longitude);
                    OGR_F_SetFieldDouble(feature, latIndex, position->latitude);
                } else {
                    OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
                    OGR_G_AssignSpatialReference(point, srs);
                    OGR_G_SetPoint_2D(point, 0, position->longitude, position->latitude);
                    OGR_F_SetGeometryDirectly(feature, point);
                }
                // KML points are coloured by their series' verdict, or grey where no rule set gave
                // one.
                if (format == ExportFormat::Kml)
                    OGR_F_SetStyleString(feature, verdictStyle(outcome[i].verdict));
            } else {
                ++result.withoutGeometry;
            }
            // A feature that fails ends the loop. Only features that were created count toward
            // `written`, which the read-back compares against.
            if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE)
                fail({});
            else
                ++written;
            OGR_F_Destroy(feature);
        }
        if (transaction && error.isEmpty() && GDALDatasetCommitTransaction(ds) != OGRERR_NONE) fail({});
    }
    OSRDestroySpatialReference(srs);
    // Closing writes what the driver kept back (GeoJSON, KML, GPX write their files here).
    CPLErrorReset();
    GDALClose(ds);
    // Because the error state was reset just before closing, a failure reported now comes from the
    // close and counts as the write failing.
    if (error.isEmpty() && CPLGetLastErrorType() >= CE_Failure) fail({});
    // The read-back runs only after an error-free write. It compares against `written` rather than
    // records.size(), so records the format skipped do not count as missing.
    if (error.isEmpty()) error = readBackProblem(path, format, written);
    return error;
}

}  // namespace

// A format is a GIS format exactly when driverName has a GDAL driver name for it.
bool isGisFormat(ExportFormat format) { return driverName(format) != nullptr; }

// This matches writeDataset's keepAll: GeoPackage, GeoJSON and CSV keep records without a
// position, while the other formats leave them out.
bool keepsRecordsWithoutPosition(ExportFormat format) {
    return format == ExportFormat::GeoPackage || format == ExportFormat::GeoJson ||
           format == ExportFormat::Csv;
}

// For example, "roads.v2.shp" gives roads.v2.shp, .shx, .dbf, .prj and .cpg files with the stem
// "roads.v2" in the same folder. Every other format writes only the name it is given.
QStringList gisFileNames(const QString& fileName, ExportFormat format) {
    if (format != ExportFormat::Shapefile) return {fileName};
    const QFileInfo info(fileName);
    const QString stem = info.dir().filePath(info.completeBaseName());
    QStringList names{fileName};
    for (const char* extension : {".shx", ".dbf", ".prj", ".cpg"}) names << stem + QLatin1String(extension);
    return names;
}

// The names come in the order of the layer's fields, with CSV's coordinate columns first.
QStringList gisFieldNames(ExportFormat format) {
    QStringList names;
    if (format == ExportFormat::Csv) names << QStringLiteral("longitude") << QStringLiteral("latitude");
    for (const Field& f : kFields)
        names << QString::fromLatin1(format == ExportFormat::Shapefile ? f.shortName : f.name);
    return names;
}

GisRecord gisRecord(int position, const DatabaseRecord& r, const QString& device, const QString& serial,
                    const QDateTime& seriesTime, std::optional<bool> is15m, int language) {
    GisRecord g;
    // The survey record's number is position - 1, which is the record number on the instrument.
    g.survey = SurveyRecord::fromDatabaseRecord(position - 1, r, seriesTime, is15m);
    g.position = position;
    g.averageCounter = r.AverageCounter;
    // Blank temperature and humidity texts stay unset; otherwise leadingNumber reads the number at
    // the start of the text.
    if (!r.tempC.trimmed().isEmpty()) g.temperature = leadingNumber(r.tempC);
    if (!r.rH.trimmed().isEmpty()) g.humidity = leadingNumber(r.rH);
    // A colour that colourCell rejects is kept as its raw text instead of failing the export.
    try {
        g.colour = colourCell(r.Color, language);
    } catch (const ExportFieldError&) {
        g.colour = r.Color;
    }
    g.angle = r.Angle.trimmed();
    g.device = device;
    g.serial = serial;
    // Degrees and minutes are not guessed at: the record counts as one without a position, and is reported.
    g.unreadablePosition = !g.survey.position &&
                           (!r.GPSB.trimmed().isEmpty() || !r.GPSL.trimmed().isEmpty()) &&
                           !(coordinateDegrees(r.GPSB, 90) == 0.0 && coordinateDegrees(r.GPSL, 180) == 0.0);
    return g;
}

GisFileResult writeGisFile(const QString& fileName, ExportFormat format, const QList<GisRecord>& records,
                           int language) {
    // The counts are taken before anything can fail, so a failed result still reports the records
    // left out and the unreadable positions.
    GisFileResult result;
    for (const GisRecord& r : records) {
        if (r.unreadablePosition) ++result.unreadable;
        if (!r.survey.position && !keepsRecordsWithoutPosition(format)) ++result.leftOut;
    }
    // This check comes before any GDAL work.
    if (!isGisFormat(format)) {
        result.error = QStringLiteral("Not a GIS format");
        return result;
    }
    registerDrivers();
    const QFileInfo target(fileName);
    const QString folder = target.absolutePath();
    // Written in a folder of its own beside the target, then moved: a shapefile is several files, and none
    // of them replaces an earlier one before all are complete.
    QTemporaryDir temporary(QDir(folder).filePath(QStringLiteral(".lumora-gis-XXXXXX")));
    // QTemporaryDir removes the folder and anything left in it when it goes out of scope, whether
    // the write succeeded or failed.
    if (!temporary.isValid()) {
        result.error = QStringLiteral("Cannot create %1: %2")
                           .arg(QDir::toNativeSeparators(fileName), temporary.errorString());
        return result;
    }
    // Class and verdict are worked out once for all records before writing, because a series spans
    // several records.
    const QList<SeriesOutcome> outcome = outcomes(records, language);
    QString error;
    {
        // The quiet handler and the locale last only while the dataset is written. The KML option
        // is set for this thread and cleared afterwards, so other GDAL work keeps its defaults.
        QuietGdal quiet;
        const ScopedCNumericLocale pointNumbers;
        // KML fields as <Data> elements: with a <Schema> the KML library takes quadratic time to close the
        // file (10 s for 1,000 records, minutes for 10,000). The other driver (classic KML) draws no colours.
        CPLSetThreadLocalConfigOption("LIBKML_USE_SIMPLEFIELD", "NO");
        error = writeDataset(temporary.filePath(target.fileName()), format, records, outcome, result);
        CPLSetThreadLocalConfigOption("LIBKML_USE_SIMPLEFIELD", nullptr);
    }
    // The files are moved only after the written file has read back complete, so a failed write
    // leaves earlier files in place.
    if (error.isEmpty()) error = moveIntoPlace(QDir(temporary.path()), folder);
    if (!error.isEmpty()) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), error);
        // No file holds those features now, so this count is cleared; leftOut and unreadable keep
        // their counts.
        result.withoutGeometry = 0;
        return result;
    }
    result.written = true;
    return result;
}

// The format comes from the name's extension. When that gives no GIS format, GeoPackage's first
// extension is appended and GeoPackage is used.
GisFileResult saveSurveyAsGisFile(const QString& fileName, const Survey& survey, int language) {
    QString name = fileName;
    std::optional<ExportFormat> format = ExportFileRules::formatForFileName(name);
    if (!format || !isGisFormat(*format)) {
        name += ExportFileRules::extensions(ExportFormat::GeoPackage).constFirst();
        format = ExportFormat::GeoPackage;
    }
    QList<GisRecord> records;
    for (const SurveyRecord& s : survey.records) {
        // Deleted survey records are left out. position is the record number + 1, as the
        // measurement file shows it.
        if (s.deleted) continue;
        GisRecord g;
        g.survey = s;
        g.position = s.number + 1;
        try {
            // A colour code of 0, or one that colourCell rejects, leaves the colour text empty.
            g.colour = s.colourCode ? colourCell(QString::number(s.colourCode), language) : QString();
        } catch (const ExportFieldError&) {
        }
        g.device = survey.instrument;
        g.serial = survey.serialNumber;
        records << g;
    }
    GisFileResult result = writeGisFile(name, *format, records, language);
    // The message is wrapped in export text 408 together with the file error number, in the user's
    // language; a result that was written keeps an empty error.
    if (!result.written) result.error = FStr(exportTexts(), language, 408, kFileError, result.error);
    return result;
}
