#include <QTest>

#include "ExportCells.h"
#include "Language.h"
#include "WaypointFile.h"

class TestExportCells : public QObject {
    Q_OBJECT

    static CellRules rules(bool celsius = true) { return {LNG_ENGLISH, QLocale(QLocale::English, QLocale::UnitedStates), celsius}; }

private slots:
    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("RL") << double(153.2f) << "en_US" << "153.2";
        QTest::newRow("decimal comma") << double(1.37f) << "de_DE" << "1,37";
        QTest::newRow("seven digits") << 1234.56789 << "en_US" << "1234.568";
        QTest::newRow("large") << 12345678.0 << "en_US" << "1.234568E+07";
        QTest::newRow("small") << 0.00001 << "en_US" << "1E-05";
        QTest::newRow("zero") << 0.0 << "en_US" << "0";
        QTest::newRow("negative is empty") << -1.0 << "en_US" << "";
        QTest::newRow("not a number is empty") << std::nan("") << "en_US" << "";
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
        QTest::newRow("value") << "300" << "300";
        QTest::newRow("decimal point read as such") << "12.5" << "12,5";
        QTest::newRow("not numeric") << "n/a" << "";
        QTest::newRow("empty") << "" << "";
    }
    void rl15m() {
        QFETCH(QString, field);
        QFETCH(QString, cell);
        QCOMPARE(rl15mCell(field, QLocale(QLocale::German)), cell);
    }

    void dates() {
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(dateCell(QDateTime(QDate(2008, 12, 6), QTime(14, 3, 59), Qt::UTC), german), QString("06.12.08 14:03:59"));
        QCOMPARE(dateCell(QDateTime(QDate(2008, 12, 6), QTime(0, 0), Qt::UTC), german), QString("06.12.08"));
    }

    void fahrenheit_data() {
        QTest::addColumn<QString>("celsius");
        QTest::addColumn<QString>("fahrenheit");
        QTest::newRow("21") << "21" << "70";
        QTest::newRow("21.5") << "21.5" << "71";
        QTest::newRow("2.5 to even") << "2.5" << "36";
        QTest::newRow("7.5 to even") << "7.5" << "46";
        QTest::newRow("-40") << "-40" << "-40";
        QTest::newRow("-128 marker") << "-128" << "-198";
        QTest::newRow("empty stays empty") << "" << "";
        // From an instrument's reply line (fuzzing): the integer steps overflowed.
        QTest::newRow("far beyond any thermometer") << "99999999999999999999" << "180000000000000000000";
        QTest::newRow("far below") << "-99999999999999999999" << "-180000000000000000000";
    }
    void fahrenheit() {
        QFETCH(QString, celsius);
        QFETCH(QString, fahrenheit);
        QCOMPARE(temperatureCell(celsius, false), fahrenheit);
        QCOMPARE(temperatureCell(celsius, true), celsius);
    }

    void colours_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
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
        QVERIFY_THROWS_EXCEPTION(ExportFieldError, colourCell("blue", LNG_ENGLISH));
    }

    void coordinates() {
        QCOMPARE(coordinatesCell("N+47.12345}", "O-008.5}"), QString::fromUtf8("N47.12345°   O008.5°"));
        QCOMPARE(coordinatesCell("", ""), QString("   "));
    }

    void columnSets_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("with15m");
        QTest::addColumn<QStringList>("expected");
        const QStringList tail{"Average Counter", "Location", "Street", "Remark", "Operator", "Km", "Section", "Line",
                               "Direction", "Type", "Standard", "Coordinates", QString::fromUtf8("Temperature °C"),
                               "Relative humidity %", "Device", "Serial Number"};
        QTest::newRow("A") << 0 << false << QStringList{"Record", "Date", "Qd (mcd/m2/lx)", "Rl (mcd/m2/lx)"} + tail;
        QTest::newRow("A with 15 m") << 0 << true
                                     << QStringList{"Record", "Date", "Qd (mcd/m2/lx)", "Rl (mcd/m2/lx)", "Rl 15m"} + tail;
        QTest::newRow("B") << 1 << false << QStringList{"Record", "Date", "R (mcd/lx)", "Color", "Angle"} + tail;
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
        const QStringList a = recordCells(ColumnSet::A, true, 7, r, "HRV-2600 2.03", "352100101", rules(false));
        QCOMPARE(a.mid(0, 6), (QStringList{"7", "5/1/24 8:30:00 AM", "", "153.2", "300", "3"}));
        QCOMPARE(a[15], QString("EN"));
        QCOMPARE(a[16], QString("   "));
        QCOMPARE(a[17], QString("70"));
        QCOMPARE(a.mid(19), (QStringList{"HRV-2600 2.03", "352100101"}));
        const QStringList b = recordCells(ColumnSet::B, false, 7, r, "d", "s", rules());
        QCOMPARE(b.mid(2, 3), (QStringList{"153.2", "yellow", QString::fromUtf8("2.29°")}));
        QCOMPARE(b[15], QString("EN white"));
    }

    void waypointFileNames_data() {
        QTest::addColumn<QString>("exportFile");
        QTest::addColumn<QString>("pcx5");
        QTest::newRow("plain") << "/data/road.xlsx" << "/data/road_gps.wpt";
        QTest::newRow("several dots") << "/data/Run.2.xlsx" << "/data/Run_gps.wpt";
        QTest::newRow("dot in folder") << "/data/v1.2/road" << "/data/v1.2/road_gps.wpt";
        QTest::newRow("backslash folders") << "C:\\m.d\\road.txt" << "C:\\m.d\\road_gps.wpt";
    }
    void waypointFileNames() {
        QFETCH(QString, exportFile);
        QFETCH(QString, pcx5);
        QCOMPARE(waypointFileName(exportFile, WaypointFormat::Pcx5), pcx5);
        QCOMPARE(waypointFileName(exportFile, WaypointFormat::CommaDelimited), pcx5.chopped(4) + ".txt");
    }

    void waypointLines_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("pcx5Position");   // columns 10 to 33
        QTest::addColumn<QString>("commaPosition");  // fields 4 and 5
        QTest::newRow("east") << "N+47.12345}" << "O+008.5}" << "N47.1234500 E008.5000000" << "47.12345,008.5";
        QTest::newRow("west") << "N+47.12345}" << "O-008.5}" << "N47.1234500 W008.5000000" << "47.12345,-008.5";
        QTest::newRow("blanks") << QString::fromUtf8("N 47.5°") << QString::fromUtf8("O+ 8.25°") << "N47.5000000 E08.25000000"
                                << "47.5,8.25";
        QTest::newRow("long text keeps its end") << "N+47.123456789012" << "O+8.1" << "23456789012 E8.100000000"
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
        r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 5), Qt::UTC);
        const QString p = waypointLine(WaypointFormat::Pcx5, 7, r, "153.2", "", "352100101");
        QCOMPARE(p.size(), 120);
        QCOMPARE(p.left(10), QString("W  000007 "));
        QCOMPARE(p.mid(10, 24), pcx5Position);
        QCOMPARE(p.mid(34, 26), QString(" 01-JAN-00 00:00:00 00000 "));
        QCOMPARE(p.mid(60, 40), QString("HRV2100+ RL = 153.2 Qd = ").leftJustified(40));
        QCOMPARE(p.mid(100), QString(" 0.00000e+000  00018"));
        const QString c = waypointLine(WaypointFormat::CommaDelimited, 7, r, "153.2", "", "352100101");
        QCOMPARE(c, "7,HRV2100+   RL = 153.2 Qd = ,Measured with Kavell HRV2100+   S/N 352100101," + commaPosition +
                        ",,,,-10000000.0,20240501,083005");
    }

    void waypointsWithoutPosition_data() {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("line");
        const QString error = "#Error FG1001: Unable to export data. Please contact your local dealer";
        QTest::newRow("no longitude") << "N+47.1" << "" << "";
        QTest::newRow("too short") << "N4" << "O+8.5" << "";
        QTest::newRow("degrees and minutes") << QString::fromUtf8("N 47°07'24") << "O 8°30'00" << error;
    }
    void waypointsWithoutPosition() {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, line);
        DatabaseRecord r;
        r.GPSB = latitude;
        r.GPSL = longitude;
        for (WaypointFormat f : {WaypointFormat::Pcx5, WaypointFormat::CommaDelimited})
            QCOMPARE(waypointLine(f, 1, r, "1", "1", "s"), line);
    }
};

QTEST_GUILESS_MAIN(TestExportCells)
#include "tst_exportcells.moc"
