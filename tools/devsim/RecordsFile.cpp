/*
 * Converts a MeasurementDatabase to and from its JSON form. parse() hands the document to a Reader
 * that walks series, texts, calibration, skip entries and measurements, checking keys and ranges
 * and keeping only the first error together with the path of the offending value, such as
 * series[0].measurements[2].rl. Reading goes on after an error, but any error makes parse() return
 * nothing. toJson() writes the reverse, leaving out absent fields and default values so that
 * parsing its output gives an equal database, and write() replaces the file only once the whole
 * text is written.
 */
#include "RecordsFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <cmath>

namespace {

// Index i names series text i, in the order of the text mask bits; readSeries and seriesJson both
// rely on it.
const char* const textKeys[MeasurementDatabase::textCount] = {
    "location", "street", "remark", "operator", "km", "section", "line", "direction", "typ", "standard",
};

// Together with lastDay this bounds accepted times to the days a time stamp holds, so timeStamp()
// never has to clamp a parsed time.
const QDate epoch(2000, 1, 1);
// Time stamps keep their top bit clear: at most 14 bits of days.
constexpr qint64 lastDay = 0x3FFF;

// Walks the document, keeping the path of the value at hand for the first error it meets.
class Reader {
public:
    QString error;

    bool failed() const { return !error.isEmpty(); }

    // Later failures are ignored, so the message names the first problem in document order.
    void fail(const QString& path, const QString& message) {
        if (error.isEmpty()) error = QStringLiteral("%1: %2").arg(path, message);
    }

    // Every key outside known is reported, but with several unknown keys only the first one met is
    // kept.
    void checkKeys(const QJsonObject& object, const QString& path, const QList<const char*>& known) {
        QSet<QString> allowed;
        for (const char* key : known) allowed.insert(QLatin1String(key));
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!allowed.contains(it.key())) fail(path, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }

    // A non-object yields an empty object after the error, so callers keep walking it unchecked;
    // the follow-on errors this causes are swallowed by fail().
    QJsonObject object(const QJsonValue& value, const QString& path) {
        if (!value.isObject()) fail(path, QStringLiteral("expected an object"));
        return value.toObject();
    }

    // A missing key gives an empty array without error; a value of another type is reported and
    // also gives an empty array.
    QJsonArray array(const QJsonObject& parent, const char* key, const QString& path) {
        const QJsonValue value = parent.value(QLatin1String(key));
        if (value.isUndefined()) return {};
        if (!value.isArray()) fail(path + '.' + QLatin1String(key), QStringLiteral("expected an array"));
        return value.toArray();
    }

    // The time is required. It is returned even when out of range, because the recorded error
    // already makes parse() fail.
    QDateTime time(const QJsonObject& parent, const QString& path) {
        const QString where = path + QStringLiteral(".time");
        const QJsonValue value = parent.value(QStringLiteral("time"));
        if (!value.isString()) {
            fail(where, QStringLiteral("expected a time \"yyyy-MM-dd HH:mm:ss\""));
            return {};
        }
        const QDateTime time = MeasurementDatabase::parseTime(value.toString());
        if (!time.isValid()) {
            fail(where, QStringLiteral("\"%1\" is no time \"yyyy-MM-dd HH:mm:ss\"").arg(value.toString()));
        } else if (qint64 day = epoch.daysTo(time.date()); day < 0 || day > lastDay) {
            fail(where, QStringLiteral("must lie between %1 and %2")
                            .arg(epoch.toString(Qt::ISODate), epoch.addDays(lastDay).toString(Qt::ISODate)));
        }
        return time;
    }

    // A missing key gives nullopt without error. Non-numbers, values outside min..max and, when
    // whole is set, fractions are refused: 3.5 for a byte field reports "expected a whole number
    // from 0 to 255".
    std::optional<double> number(const QJsonObject& parent, const char* key, const QString& path, double min,
                                 double max, bool whole) {
        const QJsonValue value = parent.value(QLatin1String(key));
        if (value.isUndefined()) return std::nullopt;
        const QString where = path + '.' + QLatin1String(key);
        const double n = value.toDouble();
        if (!value.isDouble() || n < min || n > max || (whole && n != std::floor(n))) {
            fail(where, QStringLiteral("expected a %1 from %2 to %3")
                            .arg(whole ? QStringLiteral("whole number") : QStringLiteral("number"))
                            .arg(min)
                            .arg(max));
            return std::nullopt;
        }
        return n;
    }

    // The range is checked on the double first, so the cast to int only sees values inside
    // min..max.
    std::optional<int> whole(const QJsonObject& parent, const char* key, const QString& path, int min,
                             int max) {
        const auto n = number(parent, key, path, min, max, true);
        return n ? std::optional<int>(int(*n)) : std::nullopt;
    }

    // A missing key yields fallback; a non-boolean is reported and reads as false.
    bool flag(const QJsonObject& parent, const char* key, const QString& path, bool fallback = false) {
        const QJsonValue value = parent.value(QLatin1String(key));
        if (value.isUndefined()) return fallback;
        if (!value.isBool()) fail(path + '.' + QLatin1String(key), QStringLiteral("expected true or false"));
        return value.toBool();
    }

    // Texts travel as Latin-1 bytes, zero-terminated in the image and in double quotes in generation-1
    // records, so neither may appear inside one.
    std::optional<QByteArray> text(const QJsonValue& value, const QString& path) {
        if (value.isUndefined()) return std::nullopt;
        if (!value.isString()) {
            fail(path, QStringLiteral("expected a text"));
            return std::nullopt;
        }
        const QString text = value.toString();
        for (QChar c : text) {
            // Characters up to U+00FF, such as a degree sign, pass, so the Latin-1 conversion
            // below loses nothing.
            if (c.unicode() > 0xFF || c == QChar(0) || c == '"' || c == '\r' || c == '\n') {
                fail(path, QStringLiteral("texts hold Latin-1 characters except NUL, CR, LF and \""));
                return std::nullopt;
            }
        }
        return text.toLatin1();
    }

    std::optional<QByteArray> text(const QJsonObject& parent, const char* key, const QString& path) {
        return text(parent.value(QLatin1String(key)), path + '.' + QLatin1String(key));
    }
};

// RL and QD may carry fractions, which the image writer rounds; temperature alone allows
// negatives, down to -128, matching the signed byte it becomes. A missing kind means 4.
MeasurementDatabase::Measurement readMeasurement(Reader& r, const QJsonObject& o, const QString& path) {
    r.checkKeys(o, path,
                {"time", "rl", "qd", "latitude", "longitude", "temperature", "humidity", "extra", "average",
                 "color", "angle", "has15m", "is15m", "kind", "deleted", "aux"});
    MeasurementDatabase::Measurement m;
    m.time = r.time(o, path);
    m.rl = r.number(o, "rl", path, 0, 32767, false);
    m.qd = r.number(o, "qd", path, 0, 32767, false);
    m.latitude = r.text(o, "latitude", path);
    m.longitude = r.text(o, "longitude", path);
    m.temperature = r.whole(o, "temperature", path, -128, 127);
    m.humidity = r.whole(o, "humidity", path, 0, 255);
    m.extra = r.whole(o, "extra", path, 0, 255);
    m.average = r.whole(o, "average", path, 0, 255);
    m.color = r.whole(o, "color", path, 0, 255);
    m.angle = r.whole(o, "angle", path, 0, 255);
    m.has15m = r.flag(o, "has15m", path);
    m.is15m = r.flag(o, "is15m", path);
    m.kind = r.whole(o, "kind", path, 4, 6).value_or(4);
    // The range 4..6 lets 5 through, so it is refused here.
    if (m.kind == 5) r.fail(path + QStringLiteral(".kind"), QStringLiteral("a measurement is kind 4 or 6"));
    m.deleted = r.flag(o, "deleted", path);
    const QJsonArray aux = r.array(o, "aux", path);
    // Only the first six aux texts are read even after too many are reported, keeping the index
    // inside the fixed array; a rejected text leaves its slot empty.
    if (aux.size() > MeasurementDatabase::auxCount)
        r.fail(path + QStringLiteral(".aux"), QStringLiteral("at most six texts"));
    for (qsizetype i = 0; i < std::min<qsizetype>(aux.size(), MeasurementDatabase::auxCount); ++i)
        m.aux[i] = r.text(aux[i], path + QStringLiteral(".aux[%1]").arg(i)).value_or(QByteArray());
    return m;
}

MeasurementDatabase::Calibration readCalibration(Reader& r, const QJsonObject& o, const QString& path) {
    r.checkKeys(o, path, {"time", "reference", "text", "color", "angle"});
    MeasurementDatabase::Calibration c;
    c.time = r.time(o, path);
    // Reference has the same two-byte limit of 32767 as the image's numbers.
    c.reference = r.whole(o, "reference", path, 0, 32767);
    c.text = r.text(o, "text", path);
    c.color = r.whole(o, "color", path, 0, 255);
    c.angle = r.whole(o, "angle", path, 0, 255);
    return c;
}

// Missing keys keep the SkipEntry defaults: kind 31, skip flag set, a 1-byte length field and
// length 0.
MeasurementDatabase::SkipEntry readSkipEntry(Reader& r, const QJsonObject& o, const QString& path) {
    r.checkKeys(o, path, {"kind", "skipFlag", "lengthBytes", "length"});
    MeasurementDatabase::SkipEntry e;
    e.kind = r.whole(o, "kind", path, 0, 31).value_or(e.kind);
    e.skipFlag = r.flag(o, "skipFlag", path, true);
    e.lengthBytes = r.whole(o, "lengthBytes", path, 0, 4).value_or(e.lengthBytes);
    e.length = r.whole(o, "length", path, 0, 1 << 20).value_or(0);
    // A reader interprets these kinds, so without the skip flag such an entry would be parsed
    // instead of passed over, and kind 0 would end the image.
    static const QSet<int> readKinds{0, 2, 3, 4, 6, 7};
    if (!e.skipFlag && readKinds.contains(e.kind))
        r.fail(path, QStringLiteral("without the skip flag the kind must be one a reader passes over"));
    if (e.lengthBytes == 3)
        r.fail(path + QStringLiteral(".lengthBytes"), QStringLiteral("expected 0, 1, 2 or 4"));
    // Largest length per field width: 0 bytes allow only an empty entry, 1 byte 255, 2 bytes
    // 65535, and 4 bytes share the 1 << 20 cap of the length key. Example: lengthBytes 1 with
    // length 300 is refused.
    const qint64 limit = e.lengthBytes == 0   ? 0
                         : e.lengthBytes == 1 ? 0xFF
                         : e.lengthBytes == 2 ? 0xFFFF
                                              : 1 << 20;
    if (e.length > limit)
        r.fail(path + QStringLiteral(".length"),
               QStringLiteral("does not fit a %1-byte length field").arg(e.lengthBytes));
    return e;
}

// position is the 1-based place in the series array and becomes the number when none is given.
MeasurementDatabase::Series readSeries(Reader& r, const QJsonObject& o, const QString& path, int position) {
    r.checkKeys(o, path, {"time", "number", "texts", "calibration", "skipEntries", "measurements"});
    MeasurementDatabase::Series s;
    s.time = r.time(o, path);
    s.number = r.whole(o, "number", path, 0, 32767).value_or(position);
    // Texts and calibration are optional blocks: when absent they stay unset; when present they
    // must be objects, and each text key left out leaves that text unset.
    if (o.contains(QStringLiteral("texts"))) {
        const QString where = path + QStringLiteral(".texts");
        const QJsonObject texts = r.object(o.value(QStringLiteral("texts")), where);
        r.checkKeys(texts, where, QList<const char*>(std::begin(textKeys), std::end(textKeys)));
        for (int i = 0; i < MeasurementDatabase::textCount; ++i)
            s.texts[i] = r.text(texts, textKeys[i], where);
    }
    if (o.contains(QStringLiteral("calibration"))) {
        const QString where = path + QStringLiteral(".calibration");
        s.calibration = readCalibration(r, r.object(o.value(QStringLiteral("calibration")), where), where);
    }
    const QJsonArray skips = r.array(o, "skipEntries", path);
    for (qsizetype i = 0; i < skips.size(); ++i) {
        const QString where = path + QStringLiteral(".skipEntries[%1]").arg(i);
        s.skipEntries << readSkipEntry(r, r.object(skips[i], where), where);
    }
    const QJsonArray measurements = r.array(o, "measurements", path);
    for (qsizetype i = 0; i < measurements.size(); ++i) {
        const QString where = path + QStringLiteral(".measurements[%1]").arg(i);
        s.measurements << readMeasurement(r, r.object(measurements[i], where), where);
    }
    return s;
}

// The reverse of Reader::text: Latin-1 bytes back to characters, one to one.
void putText(QJsonObject& o, const char* key, const std::optional<QByteArray>& text) {
    if (text) o.insert(QLatin1String(key), QString::fromLatin1(*text));
}

template <typename T>
void putNumber(QJsonObject& o, const char* key, const std::optional<T>& value) {
    if (value) o.insert(QLatin1String(key), *value);
}

// Values that parsing assumes for a missing key are left out: absent optionals, false flags and
// kind 4.
QJsonObject measurementJson(const MeasurementDatabase::Measurement& m) {
    QJsonObject o{{QStringLiteral("time"), MeasurementDatabase::formatTime(m.time)}};
    putNumber(o, "rl", m.rl);
    putNumber(o, "qd", m.qd);
    putText(o, "latitude", m.latitude);
    putText(o, "longitude", m.longitude);
    putNumber(o, "temperature", m.temperature);
    putNumber(o, "humidity", m.humidity);
    putNumber(o, "extra", m.extra);
    putNumber(o, "average", m.average);
    putNumber(o, "color", m.color);
    putNumber(o, "angle", m.angle);
    if (m.has15m) o.insert(QStringLiteral("has15m"), true);
    if (m.is15m) o.insert(QStringLiteral("is15m"), true);
    if (m.kind != 4) o.insert(QStringLiteral("kind"), m.kind);
    if (m.deleted) o.insert(QStringLiteral("deleted"), true);
    // Once any aux text is set, all six are written, so empty slots appear as empty strings and
    // read back empty.
    if (std::any_of(m.aux.begin(), m.aux.end(), [](const QByteArray& a) { return !a.isEmpty(); })) {
        QJsonArray aux;
        for (const QByteArray& a : m.aux) aux << QString::fromLatin1(a);
        o.insert(QStringLiteral("aux"), aux);
    }
    return o;
}

// The number is always written, so reading back never falls back to the position; measurements are
// written even when there are none.
QJsonObject seriesJson(const MeasurementDatabase::Series& s) {
    QJsonObject o{{QStringLiteral("time"), MeasurementDatabase::formatTime(s.time)},
                  {QStringLiteral("number"), s.number}};
    QJsonObject texts;
    for (int i = 0; i < MeasurementDatabase::textCount; ++i) putText(texts, textKeys[i], s.texts[i]);
    if (!texts.isEmpty()) o.insert(QStringLiteral("texts"), texts);
    if (s.calibration) {
        QJsonObject c{{QStringLiteral("time"), MeasurementDatabase::formatTime(s.calibration->time)}};
        putNumber(c, "reference", s.calibration->reference);
        putText(c, "text", s.calibration->text);
        putNumber(c, "color", s.calibration->color);
        putNumber(c, "angle", s.calibration->angle);
        o.insert(QStringLiteral("calibration"), c);
    }
    if (!s.skipEntries.isEmpty()) {
        QJsonArray skips;
        // Skip entries keep all four fields, defaults included.
        for (const MeasurementDatabase::SkipEntry& e : s.skipEntries)
            skips << QJsonObject{{QStringLiteral("kind"), e.kind},
                                 {QStringLiteral("skipFlag"), e.skipFlag},
                                 {QStringLiteral("lengthBytes"), e.lengthBytes},
                                 {QStringLiteral("length"), e.length}};
        o.insert(QStringLiteral("skipEntries"), skips);
    }
    QJsonArray measurements;
    for (const MeasurementDatabase::Measurement& m : s.measurements) measurements << measurementJson(m);
    o.insert(QStringLiteral("measurements"), measurements);
    return o;
}

}  // namespace

// Syntax errors stop at once with the byte offset from Qt's parser; everything after that goes
// through the Reader, which reports only its first error.
std::optional<MeasurementDatabase> RecordsFile::parse(const QByteArray& json, QString& error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = QStringLiteral("offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return std::nullopt;
    }

    Reader r;
    // A top-level array is reported, and document.object() then gives an empty object with no
    // series.
    if (!document.isObject()) r.fail(QStringLiteral("(top)"), QStringLiteral("expected an object"));
    const QJsonObject root = document.object();
    r.checkKeys(root, QStringLiteral("(top)"), {"series"});
    MeasurementDatabase database;
    const QJsonArray series = r.array(root, "series", QStringLiteral("(top)"));
    for (qsizetype i = 0; i < series.size(); ++i) {
        const QString where = QStringLiteral("series[%1]").arg(i);
        database.series << readSeries(r, r.object(series[i], where), where, int(i) + 1);
    }
    // The whole document is walked before this check, and a partly read database is discarded
    // whenever any error was met.
    if (r.failed()) {
        error = r.error;
        return std::nullopt;
    }
    return database;
}

// Open failures report Qt's file error text; content problems come from parse().
std::optional<MeasurementDatabase> RecordsFile::read(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

QByteArray RecordsFile::toJson(const MeasurementDatabase& database) {
    QJsonArray series;
    for (const MeasurementDatabase::Series& s : database.series) series << seriesJson(s);
    return QJsonDocument(QJsonObject{{QStringLiteral("series"), series}}).toJson(QJsonDocument::Indented);
}

// QSaveFile writes aside and replaces the target only on commit(), so a failed write leaves the
// previous file in place.
bool RecordsFile::write(const QString& path, const MeasurementDatabase& database, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson(database)) < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
