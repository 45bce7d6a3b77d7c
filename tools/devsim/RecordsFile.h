#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "MeasurementDatabase.h"

// The JSON form of a measurement database (layout in README.md). Reading checks every value against what the
// instrument can hold, so a file that loads always yields a well-formed image and well-formed records.
class RecordsFile {
public:
    static std::optional<MeasurementDatabase> parse(const QByteArray& json, QString& error);
    static std::optional<MeasurementDatabase> read(const QString& path, QString& error);

    static QByteArray toJson(const MeasurementDatabase& database);
    static bool write(const QString& path, const MeasurementDatabase& database, QString& error);
};
