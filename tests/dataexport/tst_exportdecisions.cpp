// What the export page shows and what a file name chooses, decided in the export core so that the wizard and
// the command line say the same.

#include <QTest>

#include "ExportRun.h"

class TestExportDecisions : public QObject {
    Q_OBJECT

private slots:
    void remainingText_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing left") << 11000 << qint64(0) << "";
        QTest::newRow("one second") << 11000 << qint64(1) << "1 second remaining";
        QTest::newRow("two seconds") << 11000 << qint64(2) << "2 seconds remaining";
        QTest::newRow("an hour") << 11000 << qint64(3600) << "3600 seconds remaining";
        QTest::newRow("German, one") << 10000 << qint64(1) << "noch 1 Sekunde";
        QTest::newRow("German, many") << 10000 << qint64(75) << "noch 75 Sekunden";
        QTest::newRow("French") << 12000 << qint64(75) << "75 secondes restantes";
        QTest::newRow("Italian") << 13000 << qint64(1) << "1 secondo rimanente";
        QTest::newRow("Italian, nothing left") << 13000 << qint64(0) << "";
    }
    void remainingText() {
        QFETCH(int, language);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(ExportRun::remainingText(seconds, language), text);
    }
};

QTEST_GUILESS_MAIN(TestExportDecisions)
#include "tst_exportdecisions.moc"
