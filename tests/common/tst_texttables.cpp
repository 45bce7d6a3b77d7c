#include <QTest>

#include "DriverTexts.h"
#include "FStr.h"
#include "Language.h"
#include "ShellTexts.h"

Q_DECLARE_METATYPE(const TextTable*)

// Every language of a component must carry the same text numbers, or a message goes missing in one.
class TestTextTables : public QObject {
    Q_OBJECT

private slots:
    void sameNumbersInEveryLanguage_data() {
        QTest::addColumn<const TextTable*>("table");
        QTest::addColumn<QList<int>>("languages");
        QTest::newRow("driver") << &driverTexts() << QList<int>{LNG_GERMAN, LNG_ENGLISH, LNG_FRENCH};
        QTest::newRow("shell") << &shellTexts() << QList<int>{LNG_GERMAN, LNG_ENGLISH, LNG_FRENCH, LNG_ITALIAN};
    }
    void sameNumbersInEveryLanguage() {
        QFETCH(const TextTable*, table);
        QFETCH(QList<int>, languages);
        QCOMPARE(table->languages().size(), languages.size());
        const QList<int> reference = table->numbers(LNG_ENGLISH);
        QVERIFY(!reference.isEmpty());
        for (int language : languages) {
            QCOMPARE(table->numbers(language), reference);
            // A translation, not a copy: at least some texts differ from the English ones.
            if (language == LNG_ENGLISH) continue;
            int differing = 0;
            for (int n : reference)
                differing += *table->lookup(language + n) != *table->lookup(LNG_ENGLISH + n);
            QVERIFY2(differing > reference.size() / 2, qPrintable(QString::number(language)));
        }
    }

    void driverTextsUsedByTheDriver() {
        for (int n : {121, 124, 151, 152, 201, 202, 203, 204, 205, 206, 207, 208, 301, 302, 303, 304, 305, 306})
            QVERIFY2(driverTexts().lookup(LNG_ENGLISH + n), qPrintable(QString::number(n)));
        QCOMPARE(FStr(driverTexts(), LNG_ENGLISH, 206), QString("No firmware loaded"));
    }
};

QTEST_GUILESS_MAIN(TestTextTables)
#include "tst_texttables.moc"
