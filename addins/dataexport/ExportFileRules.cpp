/*
 * Maps each export format to its file extension, picks a format from a file name or checks the one
 * asked for, and lists every file an export writes or deletes. `files` expands a GIS format into
 * its set of files and adds either the new GPS file or, without one, the earlier comma-delimited
 * GPS file to delete. `refusals` and `refusal` check those files before a run starts.
 * `removeEarlierWaypointFile` is meant for after the new measurement file is complete.
 */
#include "ExportFileRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ExportTexts.h"
#include "FStr.h"
#include "GisFile.h"
#include "WaypointFile.h"

namespace {

// The order sets only how the extensions are listed in message 431, because no two formats share
// an extension.
constexpr ExportFormat kFormats[] = {ExportFormat::Workbook,  ExportFormat::Text, ExportFormat::GeoPackage,
                                     ExportFormat::GeoJson,   ExportFormat::Kml,  ExportFormat::Gpx,
                                     ExportFormat::Shapefile, ExportFormat::Csv};

// The name's extension with its point, or empty; a point that starts the name ("/data/.xlsx") is none.
QString extensionOf(const QString& fileName) {
    // The slash is -1 when there is none. For "report.xlsx" the dot at 6 is past 0, which gives
    // ".xlsx". For "/data/.xlsx" the dot at 6 is not past 5 + 1, and for "a.b/c" the dot comes
    // before the slash, so both have no extension.
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? fileName.mid(dot) : QString();
}

bool endsInExtensionOf(const QString& fileName, ExportFormat format) {
    const QString extension = extensionOf(fileName);
    // Letter case aside, so "DATA.XLSX" fits the workbook format.
    return !extension.isEmpty() &&
           ExportFileRules::extensions(format).contains(extension, Qt::CaseInsensitive);
}

QString shown(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

// A link that leads nowhere is still a name in the way.
bool inTheWay(const QFileInfo& file) { return file.exists() || file.isSymLink(); }

}  // namespace

QStringList ExportFileRules::extensions(ExportFormat format) {
    // Only what the writers produce: an Office Open XML workbook and tab-separated text. An ".xls" name
    // would promise the older binary workbook.
    switch (format) {
        case ExportFormat::Workbook:
            return {QStringLiteral(".xlsx")};
        case ExportFormat::Text:
            return {QStringLiteral(".txt")};
        case ExportFormat::GeoPackage:
            return {QStringLiteral(".gpkg")};
        case ExportFormat::GeoJson:
            return {QStringLiteral(".geojson")};
        case ExportFormat::Kml:
            return {QStringLiteral(".kml")};
        case ExportFormat::Gpx:
            return {QStringLiteral(".gpx")};
        case ExportFormat::Shapefile:
            return {QStringLiteral(".shp")};
        case ExportFormat::Csv:
            return {QStringLiteral(".csv")};
    }
    return {};
}

std::optional<ExportFormat> ExportFileRules::formatForFileName(const QString& fileName) {
    for (ExportFormat format : kFormats) {
        if (endsInExtensionOf(fileName, format)) return format;
    }
    return std::nullopt;
}

ExportFileRules::FormatChoice ExportFileRules::chooseFormat(const QString& fileName,
                                                            std::optional<ExportFormat> asked, int language) {
    const TextTable& t = exportTexts();
    if (asked) {
        // An asked format never falls back to the name's extension: a mismatch fails with message
        // 432, which lists the asked format's extensions.
        if (endsInExtensionOf(fileName, *asked)) return {asked, {}};
        return {std::nullopt,
                FStr(t, language, 432, shown(fileName), extensions(*asked).join(QLatin1String(", ")))};
    }
    if (const std::optional<ExportFormat> format = formatForFileName(fileName)) return {format, {}};
    // The unknown-extension message 431 offers every format's extensions.
    QStringList all;
    for (ExportFormat format : kFormats) all << extensions(format);
    return {std::nullopt, FStr(t, language, 431, shown(fileName), all.join(QLatin1String(", ")))};
}

QString ExportFileRules::earlierWaypointFileName(const QString& fileName) {
    return waypointFileName(fileName, WaypointFormat::CommaDelimited);
}

QList<ExportFileRules::File> ExportFileRules::files(const ExportOptions& options) {
    QList<File> list;
    // A shapefile is several files, each of them replaced.
    for (const QString& name : isGisFormat(options.format) ? gisFileNames(options.fileName, options.format)
                                                           : QStringList{options.fileName})
        list << File{name, Action::Write};
    // Exactly one GPS entry follows: the new file to write, or the earlier comma-delimited one to
    // delete.
    if (options.waypoints)
        list << File{waypointFileName(options.fileName, *options.waypoints), Action::Write};
    else
        list << File{earlierWaypointFileName(options.fileName), Action::Delete};
    return list;
}

QList<ExportFileRules::File> ExportFileRules::existingFiles(const ExportOptions& options) {
    QList<File> list;
    for (const File& file : files(options)) {
        // A broken symbolic link counts too, since it still holds the name.
        if (inTheWay(QFileInfo(file.fileName))) list << file;
    }
    return list;
}

QString ExportFileRules::refusal(const File& file, bool force, int language) {
    const TextTable& t = exportTexts();
    const QFileInfo info(file.fileName);
    // A folder or a write-protected file refuses even with `force`; only an ordinary existing file
    // is let through by `force`. A broken link does not exist, so it skips the writable check and
    // only needs `force`.
    if (!inTheWay(info)) return {};
    if (info.isDir()) return FStr(t, language, 435, shown(file.fileName));
    if (info.exists() && !info.isWritable()) return FStr(t, language, 436, shown(file.fileName));
    // Message 433 is for a file to be replaced and 434 for one to be deleted.
    if (!force) return FStr(t, language, file.action == Action::Write ? 433 : 434, shown(file.fileName));
    return {};
}

QStringList ExportFileRules::refusals(const ExportOptions& options, bool force, int language) {
    QStringList messages;
    for (const File& file : files(options)) {
        if (const QString message = refusal(file, force, language); !message.isEmpty()) messages << message;
    }
    return messages;
}

void ExportFileRules::removeEarlierWaypointFile(const QString& fileName) {
    const QString earlier = earlierWaypointFileName(fileName);
    const QFileInfo info(earlier);
    // Matches the two cases `refusal` blocks regardless of `force`, so they are left without a
    // word. The result of `QFile::remove` is not checked.
    if (info.isDir() || (info.exists() && !info.isWritable())) return;
    if (inTheWay(info)) QFile::remove(earlier);
}
