// lumora evaluate and lumora report against the virtual instrument: the table, byte for byte, for both
// firmware generations; the PDF read back as text.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "Devsim.h"
#include "FileContents.h"

namespace {

// The locale of the test's own run (CTest runs it under C and German settings) reaches lumora unchanged;
// the messages compared are the English ones whatever the locale.
using Run = ProgramRun;

// Unlike the archive test, "--language en" goes in front of the subcommand. The environment,
// locale included, is passed through untouched.
Run lumora(const QStringList& arguments) {
    return runProgram(QStringLiteral(LUMORA_PATH),
                      QStringList{QStringLiteral("--language"), QStringLiteral("en")} + arguments);
}

// This folder holds the expected tables and the fifteen.json records; kSurvey is the simulator's
// sample survey, used by most rows.
const QString kData = QStringLiteral(LUMORA_TEST_DATA "/evaluation/");
const QString kSurvey = QStringLiteral(LUMORA_SOURCE_DIR "/tools/devsim/samples/survey.json");

// The serial number is fixed, so the report's header can be checked for it.
QStringList devsimArguments(const QString& model, const QString& records) {
    return {"--model", model, "--serial", "352100417", "--records", records};
}

// Returns a marker text instead of failing when pdftotext is missing or fails, so the contains
// checks below fail and show the marker. "-layout" keeps each table row on one line for the row
// pattern in report, and "-" sends the text to standard output.
QString pdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing: scripts/install-deps installs poppler-utils>");
    QProcess p;
    p.start(tool, {"-layout", pdf, "-"});
    if (!p.waitForFinished(kProcessGuardMs) || p.exitCode() != 0)
        return "<pdftotext failed: " + QString::fromUtf8(p.readAllStandardError()) + ">";
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestEvaluateCommand : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The model picks the firmware generation, so the same survey records give different tables
    // under 2600 and 2100. Each row's options are appended after the port.
    void tableAsExpected_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        const QString fifteen = kData + "fifteen.json";
        QTest::newRow("newer firmware: series by header, colour from the instrument")
            << "2600" << kSurvey << QStringList{} << "survey-gen2.tsv";
        QTest::newRow("older firmware: series by texts, the user's colour and limit")
            << "2100" << kSurvey << QStringList{"--colour", "yellow", "--min", "150"}
            << "survey-gen1-yellow-min150.tsv";
        QTest::newRow("Qd on concrete")
            << "2600" << kSurvey << QStringList{"--rules", "en1436-qd", "--surface", "concrete"}
            << "survey-gen2-qd-concrete.tsv";
        QTest::newRow("JSON") << "2600" << kSurvey << QStringList{"--rules", "us-minimum", "--json"}
                              << "survey-gen2-us.json";
        QTest::newRow("newer firmware: 15 m values left out")
            << "2600" << fifteen << QStringList{} << "fifteen-gen2.tsv";
        QTest::newRow("older firmware: 15 m values and deleted records left out")
            << "2100" << fifteen << QStringList{} << "fifteen-gen1.tsv";
    }
    // firstDifference compares standard output with the expected file byte for byte. It returns an
    // empty string when they agree, and otherwise a text naming the first difference, which
    // QVERIFY2 prints.
    void tableAsExpected() {
        QFETCH(QString, model);
        QFETCH(QString, records);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        Devsim devsim;
        QVERIFY2(devsim.start(devsimArguments(model, records)), qPrintable(devsim.errorString()));
        const Run r = lumora(QStringList{"evaluate", "--port", devsim.port()} + options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString diff =
            FileContents::firstDifference(r.out.toUtf8(), FileContents::bytesOf(kData + expected));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The JSON holds what the table holds: empty cells are null, figures are numbers.
    void jsonMatchesTable() {
        // Uses the older-firmware table of fifteen.json as the reference for the JSON of the same
        // records.
        Devsim devsim;
        QVERIFY2(devsim.start(devsimArguments("2100", kData + "fifteen.json")),
                 qPrintable(devsim.errorString()));
        const Run json = lumora({"evaluate", "--port", devsim.port(), "--json"});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
        const QStringList lines = QString::fromUtf8(FileContents::bytesOf(kData + "fifteen-gen1.tsv"))
                                      .split('\n', Qt::SkipEmptyParts);
        // The first line holds the column names, which must be the JSON keys.
        const QStringList keys = lines[0].split('\t');
        // There must be one JSON object for each data line of the table.
        QCOMPARE(array.size(), lines.size() - 1);
        for (qsizetype row = 0; row < array.size(); ++row) {
            const QStringList cells = lines[row + 1].split('\t');
            const QJsonObject o = array[row].toObject();
            // The key count equals the column count, so the JSON holds no extra field.
            QCOMPARE(o.keys().size(), keys.size());
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const QJsonValue v = o.value(keys[i]);
                // Rebuilds each cell's text from the JSON value. Null gives an empty cell and a
                // string stays as it is. The first three columns are shown as whole numbers and
                // the rest with one decimal, so 245.46 must match a cell "245.5".
                const QString shown = v.isNull()     ? QString()
                                      : v.isString() ? v.toString()
                                      : i <= 2       ? QString::number(v.toInt())
                                                     : QString::number(v.toDouble(), 'f', 1);
                QCOMPARE(shown, cells[i]);
            }
        }
    }

    void report() {
        Devsim devsim;
        QVERIFY2(devsim.start(devsimArguments("2600", kSurvey)), qPrintable(devsim.errorString()));
        const QString pdf = dir.filePath("report.pdf");
        const Run r = lumora({"report", "--port", devsim.port(), "--output", pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // "5 series" matches the five data lines of survey-gen2.tsv checked below.
        QVERIFY2(r.err.contains("Report written: " + pdf + " (5 series)"), qPrintable(r.err));
        const QString text = pdfText(pdf);
        for (const QString& header :
             QStringList{"Instrument", "HRV 2600", "Serial number", "352100417", "Firmware", "HRV-2600 2.03",
                         "EN 1436 dry RL", "Lumora Tools", "Page 1 of 2"})
            QVERIFY2(text.contains(header), qPrintable(header + " missing in:\n" + text));
        // Every series' summary line with its mean (in the regional settings) and class.
        const QLocale locale;
        // mid(1) drops the header line, leaving one line per series.
        const QStringList expected = QString::fromUtf8(FileContents::bytesOf(kData + "survey-gen2.tsv"))
                                         .split('\n', Qt::SkipEmptyParts)
                                         .mid(1);
        QCOMPARE(expected.size(), 5);
        for (const QString& line : expected) {
            const QStringList cells = line.split('\t');
            const QString mean = locale.toString(cells[3].toDouble(), 'f', 1);
            // cells[0] is the series, cells[3] its mean and cells[8] its class. With
            // MultilineOption, "^" matches at every line start, so the series name must begin a
            // line of the PDF text, followed by the mean and then the class, with whitespace
            // between them.
            const QRegularExpression row("^\\s*" + QRegularExpression::escape(cells[0]) + "\\s.*\\s" +
                                             QRegularExpression::escape(mean) + "\\s.*\\s" + cells[8] + "\\s",
                                         QRegularExpression::MultilineOption);
            QVERIFY2(row.match(text).hasMatch(),
                     qPrintable(cells[0] + " " + mean + " " + cells[8] + " in:\n" + text));
            // And its own section.
            QVERIFY2(text.contains("Series " + cells[0]), qPrintable(cells[0]));
        }

        // The report written stays unless the user says to replace it.
        const QByteArray written = FileContents::bytesOf(pdf);
        // A second run without --force must be refused with exit code 2 and must leave the file as
        // written.
        Run again = lumora({"report", "--port", devsim.port(), "--output", pdf});
        QCOMPARE(again.exitCode, 2);
        QVERIFY2(again.err.contains("The file " + pdf + " already exists; --force replaces it."),
                 qPrintable(again.err));
        // Comparing the bytes with the earlier copy shows the refused run did not touch the file.
        QCOMPARE(FileContents::bytesOf(pdf), written);
        again = lumora({"report", "--port", devsim.port(), "--output", pdf, "--force"});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    }

    // A report that cannot be written says so and fails; nothing is left behind.
    void reportNotWritten() {
        Devsim devsim;
        QVERIFY2(devsim.start(devsimArguments("2600", kSurvey)), qPrintable(devsim.errorString()));
        // The folder does not exist, so the report cannot be written.
        const QString pdf = dir.filePath("missing-folder/report.pdf");
        const Run r = lumora({"report", "--port", devsim.port(), "--output", pdf});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("The report " + pdf + " could not be written: "), qPrintable(r.err));
        // No partial file is left at the path.
        QVERIFY(!QFile::exists(pdf));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("colour") << QStringList{"evaluate", "--colour", "blue"}
                                << "--colour: expected one of white|yellow, got \"blue\"";
        QTest::newRow("surface") << QStringList{"evaluate", "--surface", "gravel"}
                                 << "--surface: expected one of asphalt|concrete, got \"gravel\"";
        // Both faults must be named in one run, each on its own line, so argument checking does
        // not stop at the first fault.
        QTest::newRow("every fault named") << QStringList{"evaluate", "--colour", "blue", "--min", "x"}
                                           << "--colour: expected one of white|yellow, got \"blue\"\n--min: "
                                              "expected a number such as 100 or 82.5, "
                                              "got \"x\"\n";
        // "1OO" spells the hundred with letters, so it must be rejected as a number.
        QTest::newRow("min not a number")
            << QStringList{"evaluate", "--min", "1OO"} << "--min: expected a number";
        // A negative limit gets the same message as text that is not a number.
        QTest::newRow("min negative") << QStringList{"evaluate", "--min", "-5"} << "--min: expected a number";
        QTest::newRow("rule set unknown") << QStringList{"evaluate", "--rules", "en1437"}
                                          << "\"en1437\" is neither a rule set of the program";
        QTest::newRow("report without output")
            << QStringList{"report"} << "lumora report needs --output FILE";
        QTest::newRow("report with --json") << QStringList{"report", "--output", "x.pdf", "--json"}
                                            << "lumora report does not take the option --json";
        QTest::newRow("argument") << QStringList{"evaluate", "extra"} << "unexpected argument \"extra\"";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // A port that does not exist is added to every row. The rows expect exit code 2 from the
        // argument check itself, with no instrument running.
        const Run r = lumora(arguments + QStringList{"--port", "/dev/null-not-there"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestEvaluateCommand)
#include "tst_evaluatecommand.moc"
