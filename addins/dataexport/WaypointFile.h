#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "DatabaseRecord.h"
#include "SafeFileWriter.h"

// GPS waypoints beside the measurement file: fixed-column PCX5 or comma-delimited lines.
enum class WaypointFormat { Pcx5, CommaDelimited };

// The GPS file's name: the measurement file's name up to the first point of its file-name part, and the
// format's suffix.
QString waypointFileName(const QString& exportFileName, WaypointFormat format);
QStringList waypointHeader(WaypointFormat format);
// The line for one record, or empty when the record has no position. Its RL and Qd texts are the
// measurement file's cells under `regional`, except in the comma-delimited file: it is read by programs,
// and a decimal comma there would split a field, so it always has a point.
QString waypointLine(WaypointFormat format, int position, const DatabaseRecord& r, const QString& serial,
                     const QLocale& regional);

// Keeps `width` characters: pads with `fill` on the given side, or keeps the last characters.
QString padField(const QString& text, int width, QChar fill, bool padLeft);

// The file appears, replacing an earlier one, only when it is closed after every line was written.
class WaypointFile {
public:
    explicit WaypointFile(WaypointFormat format) : mFormat(format) {}
    void open(const QString& fileName);  // writes the header; throws ExportError
    void write(const QString& line);
    void close();

private:
    WaypointFormat mFormat;
    std::optional<SafeFileWriter> mFile;
};
