/*
 * Checks the text tables behind the driver, shell, command line and update client. A data-driven
 * test requires every listed language to carry exactly the English table's text numbers. It also
 * requires each non-English language to differ from English in more than half of its texts, with
 * lookups keyed by the language value plus the text number. Other tests format shell messages
 * through FStrList, where line breaks come out as CR LF and arguments fill placeholders by
 * position. The last test confirms that the driver's table resolves each number in a fixed list.
 */
#include <QTest>

#include "CliTexts.h"
#include "DriverTexts.h"
#include "FStr.h"
#include "Language.h"
#include "ShellTexts.h"
#include "UpdateTexts.h"

// Registers the table pointer with the meta-type system so QTest data columns and QFETCH can carry
// it.
Q_DECLARE_METATYPE(const TextTable*)

// Every language of a component must carry the same text numbers, or a message goes missing in one.
class TestTextTables : public QObject {
    Q_OBJECT

private slots:
    void sameNumbersInEveryLanguage_data() {
        QTest::addColumn<const TextTable*>("table");
        QTest::addColumn<QList<int>>("languages");
        // The driver's table has three languages and the others four; the count is compared with
        // the table's own language list, so a table gaining or losing a language fails its row.
        QTest::newRow("driver") << &driverTexts() << QList<int>{LNG_GERMAN, LNG_ENGLISH, LNG_FRENCH};
        QTest::newRow("shell") << &shellTexts()
                               << QList<int>{LNG_GERMAN, LNG_ENGLISH, LNG_FRENCH, LNG_ITALIAN};
        QTest::newRow("command line")
            << &cliTexts() << QList<int>{LNG_GERMAN, LNG_ENGLISH, LNG_FRENCH, LNG_ITALIAN};
        QTest::newRow("update client")
            << &updateTexts() << QList<int>{LNG_GERMAN, LNG_ENGLISH, LNG_FRENCH, LNG_ITALIAN};
    }
    void sameNumbersInEveryLanguage() {
        QFETCH(const TextTable*, table);
        QFETCH(QList<int>, languages);
        QCOMPARE(table->languages().size(), languages.size());
        const QList<int> reference = table->numbers(LNG_ENGLISH);
        // An empty English list would let every comparison below pass without checking anything.
        QVERIFY(!reference.isEmpty());
        for (int language : languages) {
            QCOMPARE(table->numbers(language), reference);
            // A translation, not a copy: at least some texts differ from the English ones.
            if (language == LNG_ENGLISH) continue;
            int differing = 0;
            for (int n : reference)
                differing += *table->lookup(language + n) != *table->lookup(LNG_ENGLISH + n);
            // Strictly more than half must differ: with 10 texts, 10 / 2 is 5, so at least 6 are
            // needed; the failing language's value is printed.
            QVERIFY2(differing > reference.size() / 2, qPrintable(QString::number(language)));
        }
    }

    // The shell's messages as the operator reads them: escapes expanded, placeholders filled.
    void shellMessages_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, int language, int number, QStringList args, const char* text) {
            QTest::newRow(name) << language << number << args << QString::fromUtf8(text);
        };
        row("version line", LNG_ENGLISH, 106, {"3", "1", "5"}, "Version 3.1 (Build 5)");
        row("configuration failure", LNG_ENGLISH, 152, {},
            "Unable to load configuration.\r\nProgram terminated.");
        row("connected", LNG_ENGLISH, 161, {"352100101"}, "Connected to 352100101");
        row("no firmware", LNG_ENGLISH, 164, {}, "Connected (No Firmware)");
        row("offer to connect", LNG_ENGLISH, 413, {}, "No communication to device started.\r\nStart now?");
        // The empty first argument is still inserted, which leaves two blanks before the opening
        // parenthesis in the expected text.
        row("module not loaded", LNG_ENGLISH, 406, {"", "LumoraMissing.AddIn"},
            "Unable to load module  (class LumoraMissing.AddIn). The corresponding file may be incorrectly "
            "installed.");
        row("no communication", LNG_ENGLISH, 412, {},
            "Unable to communicate with the device.\r\nPlease check the communication settings and that a "
            "proper connection to the computer is made.");
        row("simulation refused, German", LNG_GERMAN, 415, {},
            "Dieses Add-In unterstützt den Simulationsmodus nicht.");
        row("module not loaded, French", LNG_FRENCH, 406, {"Export", "LumoraExport.AddIn"},
            "Impossible de charger le module Export (classe LumoraExport.AddIn). Le fichier correspondant "
            "est "
            "peut-être mal installé.");
        row("offer to connect, Italian", LNG_ITALIAN, 413, {},
            "Nessuna comunicazione con il dispositivo avviata.\r\nAvviarla ora?");
    }
    void shellMessages() {
        QFETCH(int, language);
        QFETCH(int, number);
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        QCOMPARE(FStrList(shellTexts(), language, number, args), text);
    }

    void driverTextsUsedByTheDriver() {
        for (int n :
             {121, 124, 151, 152, 201, 202, 203, 204, 205, 206, 207, 208, 301, 302, 303, 304, 305, 306})
            QVERIFY2(driverTexts().lookup(LNG_ENGLISH + n), qPrintable(QString::number(n)));
        QCOMPARE(FStr(driverTexts(), LNG_ENGLISH, 206), QString("No firmware loaded"));
    }
};

QTEST_GUILESS_MAIN(TestTextTables)
#include "tst_texttables.moc"
