// The settings file's text: what a file reads as, and that whatever was read is written back so that
// it reads the same (a file edited by hand or damaged included).

#include <QTest>

#include "IniFile.h"

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("section and key") << QByteArray("[Software]\nTessaly%20GmbH\\Lumora\\Language=GER\n")
                                         << "Software/Tessaly GmbH/Lumora/Language"
                                         << "GER";
        QTest::newRow("byte-order mark and CR LF")
            << QByteArray("\xEF\xBB\xBF[Software]\r\nA=1\r\n") << "Software/A"
            << "1";
        QTest::newRow("General is the root") << QByteArray("[General]\nA=x\n") << "A"
                                             << "x";
        QTest::newRow("a section called General") << QByteArray("[%General]\nA=x\n") << "General/A"
                                                  << "x";
        QTest::newRow("comment and junk lines") << QByteArray("; note\n[S]\njunk\nA = x ; y\n") << "S/A"
                                                << "x";
        QTest::newRow("later entry wins") << QByteArray("[S]\nA=1\n[T]\nB=2\n[S]\nA=3\n") << "S/A"
                                          << "3";
        QTest::newRow("quoted and escaped") << QByteArray("[S]\nA=\" a;b \\\"c\\\" \\x41\\t\"\n") << "S/A"
                                            << " a;b \"c\" A\t";
        QTest::newRow("a list reads as one text") << QByteArray("[S]\nA=one, two\n") << "S/A"
                                                  << "one,two";
        QTest::newRow("names escaped") << QByteArray("[S]\n%U20AC%25\\%2F=x\n") << "S/\u20AC%//"
                                       << "x";
        QTest::newRow("continued line") << QByteArray("[S]\nA=x\\\ny\n") << "S/A"
                                        << "xy";
    }
    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, text);
        const IniFile::Entries entries = IniFile::parse(file);
        QVERIFY2(entries.contains(key), qPrintable(entries.keys().join('|')));
        QCOMPARE(entries[key], IniFile::text(text));
    }

    // Whatever was read is written so that it reads the same; these are the shapes that once did not.
    void writesWhatItRead_data() {
        QTest::addColumn<QByteArray>("file");
        // A backslash before the line end carries the line on to its "=".
        QTest::newRow("key ending in a separator") << QByteArray("[S]\na\\\r\n=x\n");
        QTest::newRow("key starting with a separator") << QByteArray("\\a=x\n");
        QTest::newRow("key that is a separator") << QByteArray("[S]\n\\\n=x\n");
        QTest::newRow("byte-order mark inside a value") << QByteArray("[S]\nA=\x01\xEF\xBB\xBFz\n");
        QTest::newRow("half a character") << QByteArray("[S]\nA=\\xd800z\n");
        QTest::newRow("not latin") << QByteArray("[S]\nA=Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x98\x80\n");
        QTest::newRow("zero character") << QByteArray("[S]\nA=a\\0b\n");
        QTest::newRow("at sign first") << QByteArray("[S]\nA=@@x\nB=@x\n");
        QTest::newRow("byte array") << QByteArray("[S]\nA=@ByteArray(\\x1\\x2 \xC3\xBC)\n");
        // Last in the file, its open quote ends with the file; written before another section, it must not
        // take that section in.
        QTest::newRow("byte array with a quote") << QByteArray("[T]\nB=1\n[S]\nA=@ByteArray(\"a,b)");
        QTest::newRow("list with an empty first element") << QByteArray("[S]\nA=, @Invalid()\n");
        QTest::newRow("list with another kind") << QByteArray("[S]\nA=x, @ByteArray(y)\n");
        QTest::newRow("digit after a numeric escape") << QByteArray("[S]\nA=\\x1\\x66\n");
        QTest::newRow("blanks kept by quotes") << QByteArray("[S]\nA=\"  x  \"\n");
    }
    void writesWhatItRead() {
        QFETCH(QByteArray, file);
        const IniFile::Entries read = IniFile::parse(file);
        QVERIFY(!read.isEmpty());
        const QByteArray written = IniFile::serialize(read);
        QCOMPARE(IniFile::parse(written), read);
        QCOMPARE(IniFile::serialize(IniFile::parse(written)), written);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
