/*
 * Builds a repeatable test database. generate() adds series of up to seriesSize measurements until
 * the requested count, clamped to 0..maxMeasurements, is reached, and fills each series' texts,
 * calibration and skip entries from its index i. measurement() fills each measurement from its
 * index j within the series and k over the whole database. It leaves fields out on fixed remainder
 * patterns, so fields appear present and missing in many combinations.
 */
#include "DatabaseGenerator.h"

#include <algorithm>

namespace {

// Latin-1 bytes: "\xFC" is u-umlaut, "\xDF" sharp s, "\xB0" the degree sign.
const QByteArrayList pools[MeasurementDatabase::textCount] = {
    {"Dortmund",
     "Bochum-S\xFC"
     "d",
     "Hagen", "L\xFCnen"},
    {"Lindenstr. 18, Nord", "B 54",
     "Hauptstra\xDF"
     "e",
     "A 45 Ausfahrt 12"},
    {"Kurve 90\xB0", "nass, nach Regen", "Neumarkierung"},
    {"K. Weber", "S. Aydin", "M. Roth"},
    {"12.400", "3.150", "0.800", "101.25"},
    {"A", "B2", "Abschnitt 7"},
    {"Mittellinie", "Randlinie rechts", "Leitlinie"},
    {"Nord",
     "S\xFC"
     "d",
     "beide"},
    {"Typ I", "Typ II"},
    {"EN 1436", "ZTV M 13"},
};

const QDateTime start(QDate(2009, 3, 2), QTime(7, 0), Qt::UTC);

struct SkipVariant {
    int lengthBytes;
    int length;
};
// Cycled by series; the last entry gives a skip entry with no length bytes.
constexpr SkipVariant skipVariants[] = {{1, 5}, {2, 300}, {4, 12}, {0, 0}};

void fillTexts(MeasurementDatabase::Series& s, int i) {
    // Every seventh series gets no texts. Where i % 3 is 1 the odd texts stay empty, and where it
    // is 0 text 2 does; i = 4 fills only even t, with text 0 from pools[0][0].
    if (i % 7 == 6) return;  // a series without a texts entry
    for (int t = 0; t < MeasurementDatabase::textCount; ++t) {
        const bool partial = i % 3 == 1 && t % 2 == 1;
        if (partial || (i % 3 == 0 && t == 2)) continue;
        s.texts[t] = pools[t][(i + t) % pools[t].size()];
    }
}

MeasurementDatabase::Measurement measurement(const MeasurementDatabase::Series& s, int i, int j, int k) {
    MeasurementDatabase::Measurement m;
    m.time = s.time.addSecs(60 + 45 * j);
    // k = 49, 99, … carry only the time.
    if (k % 50 == 49) return m;  // nothing but the time stamp

    m.rl = 80 + (k * 37) % 420;
    // Every ninth measurement has no qd; k % 4 == 1 adds a fraction, so k = 1 gives 113.37.
    if (k % 9 != 4) m.qd = 60 + (k * 53) % 140 + (k % 4 == 1 ? 0.37 : 0.0);
    if (k % 4 != 3) {
        // As the instrument writes them: hemisphere letter ("O" for east), sign, degrees in two and three
        // digits.
        m.latitude = "N+" + QByteArray::number(51 + k % 3) + '.' +
                     QByteArray::number(k * 7919 % 10000).rightJustified(4, '0');
        m.longitude = "O+00" + QByteArray::number(7 + k % 2) + '.' +
                      QByteArray::number(k * 104729 % 10000).rightJustified(4, '0');
    }
    if (k % 5 != 4) m.temperature = k % 40 - 5;
    if (k % 6 != 5) m.humidity = 30 + k * 7 % 60;
    if (k % 8 == 0) m.extra = k % 256;
    if (k % 11 != 10) m.average = 1 + k % 20;
    if (k % 7 != 3) m.color = k % 6;
    if (k % 3 == 0) m.angle = 229;
    if (k % 3 == 1) m.angle = 105;
    if (k % 7 == 6) m.kind = 6;
    if (i % 6 == 5) {
        m.has15m = true;
        m.is15m = j % 2 == 1;
    }
    if (k % 4 == 0) {
        m.aux[0] = "A" + QByteArray::number(k);
        m.aux[5] = "Z, " + QByteArray::number(k % 13);
    }
    return m;
}

}  // namespace

MeasurementDatabase DatabaseGenerator::generate(int measurements) {
    MeasurementDatabase database;
    measurements = std::clamp(measurements, 0, maxMeasurements);
    // k counts measurements across series, so the last series may be short, and a count of 0 makes
    // no series.
    for (int i = 0, k = 0; k < measurements; ++i) {
        MeasurementDatabase::Series s;
        // Each series starts one day and 37 minutes after the one before it.
        s.time = start.addSecs(qint64(i) * (86400 + 37 * 60));
        s.number = i + 1;
        fillTexts(s, i);
        if (i % 4 == 0) {
            MeasurementDatabase::Calibration c;
            c.time = s.time.addSecs(-3600);
            c.reference = 1500 + i % 100;
            c.text = "Normal " + QByteArray::number(1 + i % 9);
            c.color = 1 + (i / 4) % 5;
            if (i % 8 == 0) c.angle = 229;
            s.calibration = c;
        }
        if (i % 5 == 2) {
            // i = 2, 7, 12 and 17 take variants 0 to 3 in turn, and i = 22 starts again at 0.
            const SkipVariant& v = skipVariants[(i / 5) % std::size(skipVariants)];
            s.skipEntries << MeasurementDatabase::SkipEntry{31, true, v.lengthBytes, v.length};
        }
        if (i % 10 == 9) s.skipEntries << MeasurementDatabase::SkipEntry{12, false, 1, 3};  // an unknown kind
        for (int j = 0; j < seriesSize && k < measurements; ++j, ++k)
            s.measurements << measurement(s, i, j, k);
        database.series << s;
    }
    return database;
}
