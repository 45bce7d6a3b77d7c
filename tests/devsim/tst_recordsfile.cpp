/*
 * Tests reading and writing the JSON records file that describes a measurement database. One
 * example document, written in UTF-8, is parsed and checked field by field, including defaults for
 * omitted values and the conversion of text to Latin-1 bytes. Files written by toJson, from the
 * example and from a generated database, must parse and write again to identical bytes. A table of
 * broken documents checks that each limit is rejected with a message naming the offending path.
 */
#include <QTest>

#include "DatabaseGenerator.h"
#include "RecordsFile.h"

namespace {

// UTF-8 in the file; the degree sign and the umlaut become single Latin-1 bytes.
const QByteArray example = R"({
  "series": [
    {
      "time": "2009-06-15 08:30:00",
      "texts": {"location": "Lünen", "street": "Lindenstr. 18, Nord", "remark": "Kurve 90°", "standard": ""},
      "calibration": {"time": "2009-06-15 07:55:00", "color": 2, "angle": 229},
      "skipEntries": [{"lengthBytes": 2, "length": 300}, {"kind": 12, "skipFlag": false, "length": 3}],
      "measurements": [
        {"time": "2009-06-15 08:31:10", "rl": 245, "qd": 1.37, "latitude": "51.5123", "longitude": "7.4652",
         "temperature": -3, "humidity": 71, "average": 10, "color": 1, "angle": 229, "kind": 6,
         "aux": ["a1", "", "", "", "", "a6"]},
        {"time": "2009-06-15 08:32:00", "rl": 180, "has15m": true, "is15m": true, "deleted": true}
      ]
    },
    {"time": "2009-06-16 09:00:00", "number": 40, "measurements": []}
  ]
})";

}  // namespace

class TestRecordsFile : public QObject {
    Q_OBJECT

private slots:
    void readsEveryField();
    void writtenFilesReadBackUnchanged_data();
    void writtenFilesReadBackUnchanged();
    void rejectsWhatTheInstrumentCannotHold_data();
    void rejectsWhatTheInstrumentCannotHold();
};

void TestRecordsFile::readsEveryField() {
    QString error;
    // parse returns an empty result on failure and puts the reason in error.
    const auto database = RecordsFile::parse(example, error);
    QVERIFY2(database, qPrintable(error));
    QCOMPARE(database->series.size(), 2);

    const MeasurementDatabase::Series& s = database->series.at(0);
    QCOMPARE(s.time, QDateTime(QDate(2009, 6, 15), QTime(8, 30), Qt::UTC));
    // The first series has no number field and reads as 1.
    QCOMPARE(s.number, 1);
    QCOMPARE(database->series.at(1).number, 40);
    // Text keys map to bits: location 0, street 1, remark 2, standard 9; ü becomes the single byte
    // 0xFC.
    QCOMPARE(s.texts[0], QByteArray("L\xFCnen"));
    QCOMPARE(s.texts[1], QByteArray("Lindenstr. 18, Nord"));
    QCOMPARE(s.texts[2], QByteArray("Kurve 90\xB0"));
    // An absent text stays unset, unlike the empty standard text at bit 9.
    QVERIFY(!s.texts[3]);
    QCOMPARE(s.texts[9], QByteArray(""));
    QCOMPARE(s.calibration->color, 2);
    QVERIFY(!s.calibration->reference);
    // Omitted skip-entry fields default to kind 31, skip flag set and a 1-byte length field.
    QCOMPARE(s.skipEntries, (QList<MeasurementDatabase::SkipEntry>{{31, true, 2, 300}, {12, false, 1, 3}}));

    const MeasurementDatabase::Measurement& m = s.measurements.at(0);
    QCOMPARE(m.time, QDateTime(QDate(2009, 6, 15), QTime(8, 31, 10), Qt::UTC));
    QCOMPARE(m.rl, 245.0);
    QCOMPARE(m.qd, 1.37);
    QCOMPARE(m.latitude, QByteArray("51.5123"));
    QCOMPARE(m.temperature, -3);
    QCOMPARE(m.humidity, 71);
    QCOMPARE(m.average, 10);
    QCOMPARE(m.angle, 229);
    QCOMPARE(m.kind, 6);
    QCOMPARE(m.aux[5], QByteArray("a6"));
    // Fields missing from the JSON stay unset or false.
    QVERIFY(!m.extra && !m.is15m && !m.deleted);

    const MeasurementDatabase::Measurement& fifteen = s.measurements.at(1);
    QVERIFY(fifteen.has15m && fifteen.is15m && fifteen.deleted);
    QVERIFY(!fifteen.qd && !fifteen.temperature);
    // A measurement without a kind reads as kind 4.
    QCOMPARE(fifteen.kind, 4);
}

// Output of toJson is fed back in, and writing the parsed result must give the same bytes again.
void TestRecordsFile::writtenFilesReadBackUnchanged_data() {
    QTest::addColumn<QByteArray>("json");
    QString error;
    QTest::newRow("example") << RecordsFile::toJson(*RecordsFile::parse(example, error));
    QTest::newRow("generated") << RecordsFile::toJson(DatabaseGenerator::generate(137));
}

void TestRecordsFile::writtenFilesReadBackUnchanged() {
    QFETCH(QByteArray, json);
    QString error;
    const auto database = RecordsFile::parse(json, error);
    QVERIFY2(database, qPrintable(error));
    QCOMPARE(RecordsFile::toJson(*database), json);
}

void TestRecordsFile::rejectsWhatTheInstrumentCannotHold_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    // Wraps the given measurement fields in a one-series, one-measurement document, so error paths
    // contain measurements[0].
    const auto measurement = [](const char* fields) {
        return QByteArray(
                   R"({"series": [{"time": "2009-01-01 00:00:00", "measurements": [{"time": "2009-01-01 00:00:01", )") +
               fields + "}]}]}";
    };
    // Each expected error is a substring of the message: a path such as series[0].time, or a
    // phrase from the message text.
    QTest::newRow("not JSON") << QByteArray("{") << "offset";
    QTest::newRow("top level not an object") << QByteArray("[]") << "(top): expected an object";
    QTest::newRow("misspelt key") << QByteArray(R"({"serie": []})") << "unknown key \"serie\"";
    QTest::newRow("series without time") << QByteArray(R"({"series": [{}]})") << "series[0].time";
    // Times must have a space between date and time; the ISO form with T is refused.
    QTest::newRow("time in another form")
        << QByteArray(R"({"series": [{"time": "2009-01-01T00:00:00"}]})") << "series[0].time";
    QTest::newRow("time before 2000")
        << QByteArray(R"({"series": [{"time": "1999-12-31 23:59:59"}]})") << "must lie between";
    // RL may be at most 32767; the rows below also require Qd not negative, integral humidity,
    // temperature within a signed byte, no kind 5, no quote or non-Latin-1 character in a text,
    // and at most six aux texts.
    QTest::newRow("RL beyond two bytes") << measurement(R"("rl": 32768)") << "measurements[0].rl";
    QTest::newRow("negative Qd") << measurement(R"("qd": -1)") << "measurements[0].qd";
    QTest::newRow("fractional humidity") << measurement(R"("humidity": 50.5)") << "measurements[0].humidity";
    QTest::newRow("temperature below a signed byte")
        << measurement(R"("temperature": -129)") << "temperature";
    QTest::newRow("kind 5") << measurement(R"("kind": 5)") << "measurements[0].kind";
    QTest::newRow("quote in a text") << measurement(R"("latitude": "5\"1")") << "measurements[0].latitude";
    QTest::newRow("text beyond Latin-1")
        << measurement(R"("longitude": "7€")") << "measurements[0].longitude";
    QTest::newRow("seven aux texts") << measurement(R"("aux": ["", "", "", "", "", "", ""])") << "aux";
    QTest::newRow("3-byte length field")
        << QByteArray(R"({"series": [{"time": "2009-01-01 00:00:00", "skipEntries": [{"lengthBytes": 3}]}]})")
        << "skipEntries[0].lengthBytes";
    // With the default 1-byte length field, a length of 256 is an error.
    QTest::newRow("length too big for its field")
        << QByteArray(R"({"series": [{"time": "2009-01-01 00:00:00", "skipEntries": [{"length": 256}]}]})")
        << "skipEntries[0].length";
    // Kind 4 without the skip flag would be read as a measurement, so it is refused.
    QTest::newRow("readable kind without skip flag")
        << QByteArray(
               R"({"series": [{"time": "2009-01-01 00:00:00", "skipEntries": [{"kind": 4, "skipFlag": false}]}]})")
        << "skipEntries[0]";
}

void TestRecordsFile::rejectsWhatTheInstrumentCannotHold() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);

    QString message;
    // Every row must fail to parse, and its message must contain the row's text.
    QVERIFY(!RecordsFile::parse(json, message));
    QVERIFY2(message.contains(error), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestRecordsFile)
#include "tst_recordsfile.moc"
