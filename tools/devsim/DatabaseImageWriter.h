#pragma once

#include <QByteArray>
#include <QDateTime>

#include "MeasurementDatabase.h"

// Encodes a database as the tagged byte image that generation-2 firmware hands out: big-endian numbers,
// entries of tag byte, length field and content, an end entry last. Pure functions, so every entry kind can
// be checked byte by byte.
class DatabaseImageWriter {
public:
    enum Kind { End = 0, SeriesHeader = 2, SeriesTexts = 3, Measurement = 4, Calibration = 7 };

    // The reader takes 2-byte numbers above this and 4-byte numbers with the top bit set as damage.
    static constexpr int maxTwoByteValue = 32767;

    struct Options {
        // Adds a measurement whose RL field is 0xFFFF after the first series, for testing how a reader
        // copes with a damaged image.
        bool formatError = false;
    };

    static QByteArray image(const MeasurementDatabase& database, Options options);
    static QByteArray image(const MeasurementDatabase& database) { return image(database, Options{}); }

    // Days since 2000-01-01 in bits 31-17, seconds of the day in bits 16-0.
    static quint32 timeStamp(const QDateTime& time);

    // One entry with a length field of lengthBytes (0, 1, 2 or 4); one too small for the content grows.
    static QByteArray entry(int kind, const QByteArray& content, bool skipFlag = false, int lengthBytes = 0);

    static QByteArray seriesHeader(const MeasurementDatabase::Series& series);
    // Empty when the series sets no text.
    static QByteArray seriesTexts(const MeasurementDatabase::Series& series);
    static QByteArray calibration(const MeasurementDatabase::Calibration& calibration);
    static QByteArray measurement(const MeasurementDatabase::Measurement& measurement);
    static QByteArray skipEntry(const MeasurementDatabase::SkipEntry& skip);
    static QByteArray endEntry();
};
