/*
 * Tests the helpers that turn a measurement record into export cells and waypoint lines. The
 * single-cell formatters for numbers, the 15 m value, dates, temperatures, colour codes and
 * coordinates are checked alone. Headings and recordCells are then checked together for column
 * sets A and B, where each ExportCell carries a text and an optional number. CellRules bundles the
 * language, the locale for texts and the Celsius flag, and the locale tests require numbers to
 * stay the same under every locale. waypointLine and waypointFileName are checked for both the
 * fixed-column and the comma-delimited waypoint formats.
 */
#include <QTest>

#include "ExportCells.h"
#include "Language.h"
#include "WaypointFile.h"

class TestExportCells : public QObject {
    Q_OBJECT

    static CellRules rules(bool celsius = true) {
        // English texts, US formats and Celsius by default; passing false makes temperature cells
        // convert to Fahrenheit.
        return {LNG_ENGLISH, QLocale(QLocale::English, QLocale::UnitedStates), celsius};
    }

private slots:
    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // At most seven significant digits with trailing zeros dropped: 153.2f widened to double
        // prints as 153.2, 1234.56789 as 1234.568, and 12345678 switches to 1.234568E+07; negative
        // values and NaN give an empty cell.
        QTest::newRow("RL") << double(153.2f) << "en_US"
                            << "153.2";
        QTest::newRow("decimal comma") << double(1.37f) << "de_DE"
                                       << "1,37";
        QTest::newRow("seven digits") << 1234.56789 << "en_US"
                                      << "1234.568";
        QTest::newRow("large") << 12345678.0 << "en_US"
                               << "1.234568E+07";
        QTest::newRow("small") << 0.00001 << "en_US"
                               << "1E-05";
        QTest::newRow("zero") << 0.0 << "en_US"
                              << "0";
        QTest::newRow("negative is empty") << -1.0 << "en_US"
                                           << "";
        QTest::newRow("not a number is empty") << std::nan("") << "en_US"
                                               << "";
    }
    void numbers() {
        QFETCH(double, value);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(numberCell(value, QLocale(locale)), text);
    }

    void rl15m_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cell");
        // The field is parsed with a point as decimal separator whatever the locale, then written
        // in German form; unparsable or empty text gives an empty cell.
        QTest::newRow("value") << "300"
                               << "300";
        QTest::newRow("decimal point read as such") << "12.5"
                                                    << "12,5";
        QTest::newRow("not numeric") << "n/a"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void rl15m() {
        QFETCH(QString, field);
        QFETCH(QString, cell);
        QCOMPARE(rl15mCell(field, QLocale(QLocale::German)), cell);
    }

    void dates() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(dateCell(QDateTime(QDate(2008, 12, 6), QTime(14, 3, 59), Qt::UTC), german),
                 QString("06.12.08 14:03:59"));
        // At exactly midnight the time part is dropped and only the date remains.
        QCOMPARE(dateCell(QDateTime(QDate(2008, 12, 6), QTime(0, 0), Qt::UTC), german), QString("06.12.08"));
    }

    void fahrenheit_data() {
        QTest::addColumn<QString>("celsius");
        QTest::addColumn<QString>("fahrenheit");
        // C × 9 / 5 + 32, rounded half to even: 21 gives 69.8 → 70, 21.5 gives 70.7 → 71, 2.5
        // gives 36.5 → 36, 7.5 gives 45.5 → 46, -128 gives -198.4 → -198.
        QTest::newRow("21") << "21"
                            << "70";
        QTest::newRow("21.5") << "21.5"
                              << "71";
        QTest::newRow("2.5 to even") << "2.5"
                                     << "36";
        QTest::newRow("7.5 to even") << "7.5"
                                     << "46";
        QTest::newRow("-40") << "-40"
                             << "-40";
        QTest::newRow("-128 marker") << "-128"
                                     << "-198";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        // From an instrument's reply line (fuzzing): the integer steps overflowed.
        QTest::newRow("far beyond any thermometer") << "99999999999999999999"
                                                    << "180000000000000000000";
        QTest::newRow("far below") << "-99999999999999999999"
                                   << "-180000000000000000000";
    }
    void fahrenheit() {
        QFETCH(QString, celsius);
        QFETCH(QString, fahrenheit);
        QCOMPARE(temperatureCell(celsius, false), fahrenheit);
        // With the Celsius flag the field comes back unchanged.
        QCOMPARE(temperatureCell(celsius, true), celsius);
    }

    void colours_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        // Code 0 yields an empty name, blanks around a code are ignored, the language picks the
        // name, and an unknown numeric code is kept as its digits.
        QTest::newRow("none") << "0" << int(LNG_ENGLISH) << "";
        QTest::newRow("white") << "1" << int(LNG_ENGLISH) << "white";
        QTest::newRow("yellow with blanks") << " 2 " << int(LNG_ENGLISH) << "yellow";
        QTest::newRow("green in German") << "5" << int(LNG_GERMAN) << QString::fromUtf8("grün");
        QTest::newRow("unknown code stays") << "9" << int(LNG_ENGLISH) << "9";
    }
    void colours() {
        QFETCH(QString, field);
        QFETCH(int, language);
        QFETCH(QString, name);
        QCOMPARE(colourCell(field, language), name);
    }

    void colourThatIsNoNumber() {
        // A non-numeric code throws, unlike an unknown number, which passes through.
        QVERIFY_THROWS_EXCEPTION(ExportFieldError, colourCell("blue", LNG_ENGLISH));
    }

    void coordinates_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("cell");
        // A part with a letter loses its sign, and its closing brace becomes a degree sign; the
        // parts are joined by three blanks. A minus flips the letter to the opposite side, so N
        // and S swap, and O or E swaps with W.
        QTest::newRow("north, east") << "N+47.12345}"
                                     << "O+008.5}" << QString::fromUtf8("N47.12345°   O008.5°");
        // A negative east is west, as the waypoint files read it; it must not look like east.
        QTest::newRow("negative east is west") << "N+47.12345}"
                                               << "O-008.5}" << QString::fromUtf8("N47.12345°   W008.5°");
        QTest::newRow("negative north is south") << "N-33.86}"
                                                 << "E+151.2}" << QString::fromUtf8("S33.86°   E151.2°");
        QTest::newRow("negative south and west turn back")
            << "S-33.86}"
            << "W-151.2}" << QString::fromUtf8("N33.86°   E151.2°");
        // Without a brace no degree sign is added, and the blank after the letter stays.
        QTest::newRow("negative E is west") << "N 47.5"
                                            << "E -8.25"
                                            << "N 47.5   W 8.25";
        // A part with no sign passes through untouched, degree and minute marks included.
        QTest::newRow("unsigned stay")
            << QString::fromUtf8("N 47°07'24") << "O 8 30'00" << QString::fromUtf8("N 47°07'24   O 8 30'00");
        // Each part keeps its leading blank, so four blanks separate the two parts.
        QTest::newRow("leading blanks") << " N-1.5}"
                                        << " O-2.5}" << QString::fromUtf8(" S1.5°    W2.5°");
        // With no letter to turn, the sign is all that tells the side.
        QTest::newRow("no letter keeps the sign") << "-33.86}"
                                                  << "+151.2}" << QString::fromUtf8("-33.86°   151.2°");
        // With no position both parts are empty, and only the three joining blanks remain.
        QTest::newRow("no position") << ""
                                     << ""
                                     << "   ";
    }
    void coordinates() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, cell);
        QCOMPARE(coordinatesCell(latitude, longitude), cell);
    }

    void columnSets_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("with15m");
        QTest::addColumn<QStringList>("expected");
        // Sixteen headings shared by both sets follow the set-specific leading ones.
        const QStringList tail{"Average Counter",
                               "Location",
                               "Street",
                               "Remark",
                               "Operator",
                               "Km",
                               "Section",
                               "Line",
                               "Direction",
                               "Type",
                               "Standard",
                               "Coordinates",
                               QString::fromUtf8("Temperature °C"),
                               "Relative humidity %",
                               "Device",
                               "Serial Number"};
        QTest::newRow("A") << 0 << false
                           << QStringList{"Record", "Date", "Qd (mcd/m2/lx)", "Rl (mcd/m2/lx)"} + tail;
        QTest::newRow("A with 15 m") << 0 << true
                                     << QStringList{"Record", "Date", "Qd (mcd/m2/lx)", "Rl (mcd/m2/lx)",
                                                    "Rl 15m"} +
                                            tail;
        QTest::newRow("B") << 1 << false
                           << QStringList{"Record", "Date", "R (mcd/lx)", "Color", "Angle"} + tail;
    }
    void columnSets() {
        QFETCH(int, set);
        QFETCH(bool, with15m);
        QFETCH(QStringList, expected);
        const ColumnSet s = set ? ColumnSet::B : ColumnSet::A;
        QCOMPARE(headings(s, with15m, rules()), expected);
        DatabaseRecord r;
        r.Color = "2";
        r.CalibColor = "1";
        // recordCells must yield one cell per heading; the record gets numeric colour codes, the
        // form colourCell accepts.
        QCOMPARE(recordCells(s, with15m, 1, r, "dev", "sn", rules()).size(), expected.size());
    }

    void recordLines() {
        DatabaseRecord r;
        r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0), Qt::UTC);
        r.Qd = -1;
        r.RL = 153.2f;
        r.AverageCounter = 3;
        r.Standard = "EN";
        r.Color = "2";
        r.CalibColor = "1";
        r.Angle = "2.29";
        r.tempC = "21";
        r.RL15m = "300";
        // With 15 m on, set A runs record, date, Qd, Rl, Rl 15m, counter, then the shared tail, so
        // Standard sits at 15, Coordinates at 16 and temperature at 17. Qd -1 gives an empty cell,
        // and 21 °C shows as 70 because these rules turn Celsius off.
        const QStringList a =
            cellTexts(recordCells(ColumnSet::A, true, 7, r, "HRV-2600 2.03", "352100101", rules(false)));
        QCOMPARE(a.mid(0, 6), (QStringList{"7", "5/1/24 8:30:00 AM", "", "153.2", "300", "3"}));
        QCOMPARE(a[15], QString("EN"));
        QCOMPARE(a[16], QString("   "));
        QCOMPARE(a[17], QString("70"));
        QCOMPARE(a.mid(19), (QStringList{"HRV-2600 2.03", "352100101"}));
        // Set B without 15 m puts R, the colour name and the angle with a degree sign at 2 to 4;
        // its Standard cell at 15 appends the calibration colour's name, code 1 giving white.
        const QStringList b = cellTexts(recordCells(ColumnSet::B, false, 7, r, "d", "s", rules()));
        QCOMPARE(b.mid(2, 3), (QStringList{"153.2", "yellow", QString::fromUtf8("2.29°")}));
        QCOMPARE(b[15], QString("EN white"));
    }

    // What a workbook stores must not depend on the regional settings; only the texts follow them.
    void cellNumbersUnderEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("set");
        for (const char* locale : {"C", "de_DE", "fr_FR", "it_IT", "en_US"}) {
            QTest::addRow("%s A", locale) << locale << 0;
            QTest::addRow("%s B", locale) << locale << 1;
        }
    }
    void cellNumbersUnderEveryLocale() {
        QFETCH(QString, locale);
        QFETCH(int, set);
        DatabaseRecord r;
        r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
        r.Qd = 1.37f;
        r.RL = 153.2f;
        r.AverageCounter = 3;
        r.Location = "12";
        r.Street = "Lindenstr. 18, Nord";
        r.km = "12.400";
        r.Section = "1,5";  // a comma is no decimal separator of the instrument's
        r.Standard = "EN 1436";
        r.Color = "2";
        r.CalibColor = "1";
        r.Angle = "2.29";
        r.GPSB = "N+47.1}";
        r.GPSL = "O-8.5}";
        r.tempC = "21.5";
        r.rH = "55";
        r.RL15m = "12.5";
        const ColumnSet s = set ? ColumnSet::B : ColumnSet::A;
        const CellRules regional{LNG_ENGLISH, QLocale(locale), true};
        // The same record is built under the regional locale and under C, and the cells' numbers
        // must match pairwise.
        const ExportRow row = recordCells(s, true, 7, r, "HRV-F1 1.12", "352100101", regional);
        const ExportRow c =
            recordCells(s, true, 7, r, "HRV-F1 1.12", "352100101", {LNG_ENGLISH, QLocale::c(), true});
        QCOMPARE(row.size(), c.size());
        for (int i = 0; i < row.size(); ++i) QCOMPARE(row[i].number, c[i].number);

        using N = std::optional<double>;
        const N none;
        // Qd arrives as float 1.37f, so exact equality with 1.37 shows the cell holds the value as
        // displayed, not the widened float; "12.400" likewise yields 12.4.
        QList<N> expected{7.0, none};
        if (s == ColumnSet::A)
            expected << N(1.37) << N(153.2) << N(12.5);
        else
            expected << N(153.2) << none << none;  // colour name, angle with its degree sign
        // In the tail, only counter, location, km, temperature, humidity and serial carry numbers;
        // Section's "1,5" and the other text fields have none.
        expected << N(3) << N(12) << none << none << none << N(12.4) << none << none << none << none << none
                 << none << N(21.5) << N(55) << none << N(352100101);
        QList<N> numbers;
        for (const ExportCell& cell : row) numbers << cell.number;
        QCOMPARE(numbers, expected);
    }

    void waypointFileNames_data() {
        QTest::addColumn<QString>("exportFile");
        QTest::addColumn<QString>("pcx5");
        // The base name ends at the file name's first dot, dots in folders are ignored, and _gps
        // plus the format's extension is appended: Run.2.xlsx gives Run_gps.wpt.
        QTest::newRow("plain") << "/data/road.xlsx"
                               << "/data/road_gps.wpt";
        QTest::newRow("several dots") << "/data/Run.2.xlsx"
                                      << "/data/Run_gps.wpt";
        QTest::newRow("dot in folder") << "/data/v1.2/road"
                                       << "/data/v1.2/road_gps.wpt";
        QTest::newRow("backslash folders") << "C:\\m.d\\road.txt"
                                           << "C:\\m.d\\road_gps.wpt";
    }
    void waypointFileNames() {
        QFETCH(QString, exportFile);
        QFETCH(QString, pcx5);
        QCOMPARE(waypointFileName(exportFile, WaypointFormat::Pcx5), pcx5);
        // The comma-delimited name differs only in ending with .txt instead of .wpt.
        QCOMPARE(waypointFileName(exportFile, WaypointFormat::CommaDelimited), pcx5.chopped(4) + ".txt");
    }

    void waypointLines_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("pcx5Position");   // columns 10 to 33
        QTest::addColumn<QString>("commaPosition");  // fields 4 and 5
        // The fixed-column position is an 11-character latitude and a 12-character longitude
        // separated by a blank, each a hemisphere letter and digits padded with zeros on the
        // right. The comma form gives the digits as written, with a minus for south or west.
        QTest::newRow("east") << "N+47.12345}"
                              << "O+008.5}"
                              << "N47.1234500 E008.5000000"
                              << "47.12345,008.5";
        QTest::newRow("west") << "N+47.12345}"
                              << "O-008.5}"
                              << "N47.1234500 W008.5000000"
                              << "47.12345,-008.5";
        QTest::newRow("south") << "N-33.86}"
                               << "O+151.2}"
                               << "S33.8600000 E151.2000000"
                               << "-33.86,151.2";
        QTest::newRow("south letter and minus") << "S-33.86}"
                                                << "O+151.2}"
                                                << "N33.8600000 E151.2000000"
                                                << "33.86,151.2";
        // An S or W letter without a minus already means south or west, so the comma form gets
        // minus signs here.
        QTest::newRow("south and west letters") << "S033.5}"
                                                << "W008.5}"
                                                << "S033.500000 W008.5000000"
                                                << "-033.5,-008.5";
        // Positions without a hemisphere letter keep every digit and their side.
        QTest::newRow("no letters") << "51.0000}"
                                    << "7.0000}"
                                    << "N51.0000000 E7.000000000"
                                    << "51.0000,7.0000";
        QTest::newRow("no letters, south and west") << "-33.5}"
                                                    << "-8.5}"
                                                    << "S33.5000000 W8.500000000"
                                                    << "-33.5,-8.5";
        QTest::newRow("blanks") << QString::fromUtf8("N 47.5°") << QString::fromUtf8("O+ 8.25°")
                                << "N47.5000000 E08.25000000"
                                << "47.5,8.25";
        // A latitude longer than 11 characters keeps its last 11: N47.123456789012 becomes
        // 23456789012.
        QTest::newRow("long text keeps its end") << "N+47.123456789012"
                                                 << "O+8.1"
                                                 << "23456789012 E8.100000000"
                                                 << "47.123456789012,8.1";
    }
    void waypointLines() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, pcx5Position);
        QFETCH(QString, commaPosition);
        DatabaseRecord r;
        r.GPSB = latitude;
        r.GPSL = longitude;
        r.RL = 153.2f;
        r.Qd = -1;
        r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5), Qt::UTC);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QString p = waypointLine(WaypointFormat::Pcx5, 7, r, "352100101", english);
        QCOMPARE(p.size(), 120);
        // The line starts with W, two blanks, the record number zero-padded to six digits and a
        // blank.
        QCOMPARE(p.left(10), QString("W  000007 "));
        QCOMPARE(p.mid(10, 24), pcx5Position);
        // These columns hold a fixed text whatever the record's time, while the comma form ends
        // with the record's date and time as 20240501 and 083005.
        QCOMPARE(p.mid(34, 26), QString(" 01-JAN-00 00:00:00 00000 "));
        // Qd -1 leaves its value empty in the description, which is padded to 40 columns.
        QCOMPARE(p.mid(60, 40), QString("HRV2100+ RL = 153.2 Qd = ").leftJustified(40));
        QCOMPARE(p.mid(100), QString(" 0.00000e+000  00018"));
        const QString c = waypointLine(WaypointFormat::CommaDelimited, 7, r, "352100101", english);
        // Eleven fields in all: number, description, note, latitude, longitude, three empty
        // fields, -10000000.0, then date and time.
        QCOMPARE(c, "7,HRV2100+   RL = 153.2 Qd = ,Measured with Kavell HRV2100+   S/N 352100101," +
                        commaPosition + ",,,,-10000000.0,20240501,083005");
    }

    // The comma-delimited file is read by programs: a decimal comma would split its fields.
    void waypointNumbersUnderEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("pcx5Description");
        QTest::newRow("C") << "C"
                           << "HRV2100+ RL = 153.2 Qd = 1.37";
        QTest::newRow("de_DE") << "de_DE"
                               << "HRV2100+ RL = 153,2 Qd = 1,37";
        QTest::newRow("fr_FR") << "fr_FR"
                               << "HRV2100+ RL = 153,2 Qd = 1,37";
        QTest::newRow("it_IT") << "it_IT"
                               << "HRV2100+ RL = 153,2 Qd = 1,37";
    }
    void waypointNumbersUnderEveryLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, pcx5Description);
        DatabaseRecord r;
        r.GPSB = "N+47.12345}";
        r.GPSL = "O+008.5}";
        r.RL = 153.2f;
        r.Qd = 1.37f;
        r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5), Qt::UTC);
        const QString c = waypointLine(WaypointFormat::CommaDelimited, 7, r, "352100101", QLocale(locale));
        QCOMPARE(c.split(',').size(), 11);
        QCOMPARE(c, QString("7,HRV2100+   RL = 153.2 Qd = 1.37,Measured with Kavell HRV2100+   S/N 352100101,"
                            "47.12345,008.5,,,,-10000000.0,20240501,083005"));
        // The fixed-column file has no separator to break and keeps the measurement file's texts.
        const QString p = waypointLine(WaypointFormat::Pcx5, 7, r, "352100101", QLocale(locale));
        QCOMPARE(p.size(), 120);
        QCOMPARE(p.mid(60, 40), pcx5Description.leftJustified(40));
    }

    void waypointsWithoutPosition_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("line");
        const QString error = "#Error FG1001: Unable to export data. Please contact your local dealer";
        // A missing longitude or a part too short for a position yields an empty line;
        // degrees-and-minutes text, which coordinatesCell passes through, yields the error line
        // instead.
        QTest::newRow("no longitude") << "N+47.1"
                                      << ""
                                      << "";
        QTest::newRow("too short") << "N4"
                                   << "O+8.5"
                                   << "";
        QTest::newRow("degrees and minutes") << QString::fromUtf8("N 47°07'24") << "O 8°30'00" << error;
    }
    void waypointsWithoutPosition() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, line);
        DatabaseRecord r;
        r.GPSB = latitude;
        r.GPSL = longitude;
        // Both formats must give the same result for each row.
        for (WaypointFormat f : {WaypointFormat::Pcx5, WaypointFormat::CommaDelimited})
            QCOMPARE(waypointLine(f, 1, r, "s", QLocale::c()), line);
    }
};

QTEST_GUILESS_MAIN(TestExportCells)
#include "tst_exportcells.moc"
