#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <array>
#include <optional>

// The measurements an instrument holds, one model for both firmware generations: generation 1 serves every
// measurement as a flat record carrying its series' texts, generation 2 writes the series as a tagged image.
// Texts are Latin-1 bytes as they travel over the wire; date-times are wall-clock values carried as UTC so
// that no daylight-saving rule of this machine can move them.
class MeasurementDatabase {
public:
    // Location, Street, Remark, Operator, km, Section, Line, Direction, Typ, Standard: the order of the
    // series-text mask bits and of generation-1 record fields 5 to 14.
    static constexpr int textCount = 10;
    static constexpr int auxCount = 6;

    // An absent optional is left out of the generation-2 entry (its mask bit stays clear).
    struct Measurement {
        QDateTime time;
        std::optional<double> rl;
        std::optional<double> qd;
        std::optional<QByteArray> latitude;  // without the degree sign
        std::optional<QByteArray> longitude;
        std::optional<int> temperature;
        std::optional<int> humidity;
        std::optional<int> extra;  // the byte of mask bit 5
        std::optional<int> average;
        std::optional<int> color;
        std::optional<int> angle;  // 229 stands for 2.29
        bool has15m = false;
        bool is15m = false;
        int kind = 4;          // 4 or 6, both measurements
        bool deleted = false;  // generation 1: marked by "CM", still counted until "PM"
        std::array<QByteArray, auxCount> aux;

        bool operator==(const Measurement&) const = default;
    };

    struct Calibration {
        QDateTime time;
        std::optional<int> reference;  // two bytes, mask bit 0
        std::optional<QByteArray> text;
        std::optional<int> color;
        std::optional<int> angle;

        bool operator==(const Calibration&) const = default;
    };

    // An entry the reader has to pass over by its length: skip flag set, or a kind it does not know.
    struct SkipEntry {
        int kind = 31;
        bool skipFlag = true;
        int lengthBytes = 1;  // 1, 2 or 4
        int length = 0;

        bool operator==(const SkipEntry&) const = default;
    };

    struct Series {
        QDateTime time;
        int number = 0;
        std::array<std::optional<QByteArray>, textCount> texts;
        std::optional<Calibration> calibration;
        QList<SkipEntry> skipEntries;
        QList<Measurement> measurements;

        bool operator==(const Series&) const = default;
    };

    struct RecordRef {
        const Series* series = nullptr;
        const Measurement* measurement = nullptr;
    };

    QList<Series> series;

    bool operator==(const MeasurementDatabase&) const = default;

    // The instrument's text form of a time, "yyyy-MM-dd HH:mm:ss"; parsing gives an invalid value otherwise.
    static QDateTime parseTime(const QString& text);
    static QString formatTime(const QDateTime& time);

    // Generation-1 view: every measurement is a record, numbered from 0 across the series.
    int recordCount() const;
    std::optional<RecordRef> record(int number) const;
    // True when the record exists; marking twice is harmless.
    bool markDeleted(int number, bool* newlyDeleted = nullptr);
    // Removes the marked records; returns how many went.
    int purgeDeleted();
    int liveRecordCount() const;

    // Generation 2: removes every series with this time stamp and returns the measurements that went.
    int removeSeries(const QDateTime& time, int* seriesRemoved = nullptr);
};
