#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ExportRun.h"

// Which files an export writes or deletes and which names fit its formats, so that no file is replaced or
// deleted unasked and no file's content contradicts its name.
class ExportFileRules {
public:
    enum class Action {
        Write,   // written, replacing a file of that name
        Delete,  // the GPS file an earlier export left beside the measurement file
    };
    struct File {
        QString fileName;
        Action action = Action::Write;
        bool operator==(const File&) const = default;
    };
    // The format for a file name, or why the name cannot have it.
    struct FormatChoice {
        std::optional<ExportFormat> format;
        QString problem;  // the message, in the export's language, when there is no format
    };

    // The extensions a file of the format ends in, letter case aside; the first is the one a new name gets.
    static QStringList extensions(ExportFormat format);
    // The format whose extension the name ends in; none when it ends in no format's extension.
    static std::optional<ExportFormat> formatForFileName(const QString& fileName);
    // The format asked for, or without one the format of the name's extension; a name that does not end in
    // that format's extension has none.
    static FormatChoice chooseFormat(const QString& fileName, std::optional<ExportFormat> asked,
                                     int language);

    // The GPS file an export without one deletes: the name a comma-delimited GPS file of the measurement
    // file would have.
    static QString earlierWaypointFileName(const QString& fileName);
    // Every file the export of `options` writes or deletes (when the instrument has records).
    static QList<File> files(const ExportOptions& options);
    // Those of them that exist now.
    static QList<File> existingFiles(const ExportOptions& options);
    // Why the export must not start, one message per file in the way: an existing file unless `force`, and
    // always a folder or a write-protected file in a file's place.
    static QStringList refusals(const ExportOptions& options, bool force, int language);
    // The same for one file any command writes or deletes; empty when nothing stands in its way.
    static QString refusal(const File& file, bool force, int language);

    // Deletes the GPS file an earlier export left beside `fileName`; for once the new measurement file is in
    // place. A folder or a write-protected file stays; a failure is ignored, as nothing depends on it.
    static void removeEarlierWaypointFile(const QString& fileName);
};
