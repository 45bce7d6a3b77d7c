/*
 * Tests turning message text into displayed text. FStrList expands backslash escapes and numbered
 * [n] placeholders in a literal message, and FStr looks a message up by number in a TextTable for
 * one language before formatting it the same way. LocalizeForm walks a widget tree and replaces
 * captions that are a bracketed number. leadingNumber reads the number at the start of a string.
 * The two-language table from table() feeds the lookup and form tests.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "FStr.h"
#include "Language.h"
#include "LocalizeForm.h"
#include "NumberText.h"

class TestFStr : public QObject {
    Q_OBJECT

    TextTable table() const {
        // Only English and German are filled in, so the French lookup below finds no entry; 702
        // holds a literal backslash-n, which lookup turns into CR LF like any literal message.
        TextTable t;
        t.addLanguage(LNG_ENGLISH, {{1, "Connected to [1]"},
                                    {701, "Manage device configurations"},
                                    {702, "Line\\nbreak"},
                                    {711, "Configurations"}});
        t.addLanguage(LNG_GERMAN, {{1, "Verbunden mit [1]"},
                                   {701, "Gerätekonfigurationen verwalten"},
                                   {702, "Zeilen\\numbruch"},
                                   {711, "Konfigurationen"}});
        return t;
    }

private slots:
    void literalMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "No escapes here" << QStringList{} << "No escapes here";
        // An escaped n becomes CR LF, not a lone LF.
        QTest::newRow("newline") << "a\\nb" << QStringList{} << "a\r\nb";
        QTest::newRow("tab") << "a\\tb" << QStringList{} << "a\tb";
        // Up to three decimal digits are read: "065" gives 65, which is 'A', and "BC" is copied as
        // it stands.
        QTest::newRow("decimal code") << "\\d065BC" << QStringList{} << "ABC";
        // Two hex digits are read: "41" gives 'A', and B and C stay literal although they are hex
        // digits too.
        QTest::newRow("hex code") << "\\h41BC" << QStringList{} << "ABC";
        // Reading stops at the first non-digit, so "7y" gives character 7 followed by y.
        QTest::newRow("short decimal") << "x\\d7y" << QStringList{} << QString("x") + QChar(7);
        // With no digits after the escape the code is 0.
        QTest::newRow("decimal at end") << "x\\d" << QStringList{} << QString("x") + QChar(0);
        QTest::newRow("latin-1 code") << "Stra\\d223e" << QStringList{} << QString::fromUtf8("Straße");
        // A code above 255 yields this error text instead of a character.
        QTest::newRow("code out of range")
            << "\\d999" << QStringList{} << "[FStr Error 5: Invalid procedure call or argument]";
        QTest::newRow("placeholders in any order") << "[2]-[1]-[2]" << QStringList{"a", "b"} << "b-a-b";
        // A placeholder with no matching argument stays in the text as written.
        QTest::newRow("placeholder without argument") << "[1] [3]" << QStringList{"x"} << "x [3]";
        QTest::newRow("argument without placeholder") << "none" << QStringList{"x"} << "none";
        // The argument "<[2]>" replaces [1] and its own [2] is then filled with "y", giving "<y>".
        QTest::newRow("argument carrying a placeholder") << "[1]" << QStringList{"<[2]>", "y"} << "<y>";
        // Escapes are expanded only in the message, never in the arguments.
        QTest::newRow("escape sequences stay in arguments") << "[1]" << QStringList{"\\n"} << "\\n";
        QTest::newRow("version line")
            << "Version [1].[2] (Build [3])" << QStringList{"2", "2", "68"} << "Version 2.2 (Build 68)";
    }
    void literalMessages() {
        QFETCH(QString, message);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(FStrList(table(), LNG_ENGLISH, message, args), expected);
    }

    void numberedMessages() {
        const TextTable t = table();
        QCOMPARE(FStr(t, LNG_ENGLISH, 1, "HRV 2100+"), QString("Connected to HRV 2100+"));
        // A number can be passed as the argument as well as a string.
        QCOMPARE(FStr(t, LNG_GERMAN, 1, 352100101), QString("Verbunden mit 352100101"));
        QCOMPARE(FStr(t, LNG_GERMAN, 702), QString("Zeilen\r\numbruch"));
        // No language set yet, or a number the table lacks: an error text, never an exception.
        QVERIFY(FStr(t, 0, 1).startsWith("[FStr Error "));
        QVERIFY(FStr(t, LNG_FRENCH, 1).startsWith("[FStr Error 326: "));
    }

    void localizeForm_data() {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("frameTitle");
        // The kinds string decides which widget kinds get their captions translated: with the
        // add-in kinds the group box title stays "[711]".
        QTest::newRow("shell kinds translate frames") << QString(kShellCaptionKinds) << "Konfigurationen";
        QTest::newRow("add-in kinds leave frames") << QString(kAddInCaptionKinds) << "[711]";
    }
    void localizeForm() {
        QFETCH(QString, kinds);
        QFETCH(QString, frameTitle);
        QWidget window;
        window.setWindowTitle("[701]");
        auto* label = new QLabel("[702]", &window);
        auto* frame = new QGroupBox("[711]", &window);
        auto* button = new QPushButton("[701]", frame);
        auto* box = new QCheckBox("[7011]", &window);  // six characters: not a caption number
        auto* brackets = new QLabel("(701)", &window);
        auto* edit = new QLineEdit("[701]", &window);  // text fields keep their contents
        // The whole tree is walked, so the button inside the group box is translated in both rows
        // even when the box's own title is left alone.
        LocalizeForm(&window, table(), LNG_GERMAN, kinds);
        QCOMPARE(window.windowTitle(), QString::fromUtf8("Gerätekonfigurationen verwalten"));
        QCOMPARE(label->text(), QString("Zeilen\r\numbruch"));
        QCOMPARE(frame->title(), frameTitle);
        QCOMPARE(button->text(), QString::fromUtf8("Gerätekonfigurationen verwalten"));
        QCOMPARE(box->text(), QString("[7011]"));
        QCOMPARE(brackets->text(), QString("(701)"));
        QCOMPARE(edit->text(), QString("[701]"));
    }

    // Leading blanks are skipped, then digits with one point are read up to the first other
    // character: " 1.12 13.05.02" gives 1.12, "2,5" gives 2.0, and text with no number gives 0.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("version") << "2.03" << 2.03;
        QTest::newRow("leading blanks and tail") << " 1.12 13.05.02" << 1.12;
        QTest::newRow("letters after") << "2.0abc" << 2.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("comma is no separator") << "2,5" << 2.0;
        QTest::newRow("bare point") << "." << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(::leadingNumber(text), value);
    }
};

QTEST_MAIN(TestFStr)
#include "tst_fstr.moc"
