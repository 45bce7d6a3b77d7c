// The progress bar both long commands draw on stderr.

#include <QTest>

#include "ProgressBar.h"

class TestProgressBar : public QObject {
    Q_OBJECT

private slots:
    void bar_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("bar");
        QTest::newRow("nothing done") << qint64(0) << qint64(7) << 10 << "[..........]";
        QTest::newRow("rounded down") << qint64(2) << qint64(3) << 10 << "[######....]";
        QTest::newRow("all done") << qint64(7) << qint64(7) << 10 << "[##########]";
        QTest::newRow("percent") << qint64(50) << qint64(100) << 4 << "[##..]";
        // A count that grew or a total of nothing must not draw past the brackets.
        QTest::newRow("more than the total") << qint64(9) << qint64(7) << 4 << "[####]";
        QTest::newRow("no total") << qint64(3) << qint64(0) << 4 << "[....]";
        QTest::newRow("large counts") << qint64(3000000000) << qint64(6000000000) << 4 << "[##..]";
    }
    void bar() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, width);
        QFETCH(QString, bar);
        QCOMPARE(ProgressBar::bar(done, total, width), bar);
    }

    // Without a terminal: a line for the start, one per tenth and one at the end, however many steps.
    void linesPerTenth_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("lines");
        QTest::newRow("many steps")
            << 1000 << "  0\n  100\n  200\n  300\n  400\n  500\n  600\n  700\n  800\n  900\n  1000\n";
        QTest::newRow("few steps") << 3 << "  0\n  1\n  2\n  3\n";
        QTest::newRow("one step") << 1 << "  0\n  1\n";
    }
    void linesPerTenth() {
        QFETCH(int, total);
        QFETCH(QString, lines);
        QString text;
        QTextStream out(&text);
        ProgressBar progress(out, false, QStringLiteral("  "));
        for (int done = 0; done <= total; ++done)
            progress.show(done, total, QString::number(done), QStringLiteral("detail"));
        progress.end();
        out.flush();
        QCOMPARE(text, lines);
    }

    // On a terminal the bar is redrawn in place and gets its own line only once it ends; a bar started after
    // that begins afresh, without a stray line.
    void redrawnInPlace() {
        QString text;
        QTextStream out(&text);
        ProgressBar progress(out, true);
        progress.show(1, 4, QStringLiteral("1 of 4"), QStringLiteral("3 seconds remaining"));
        progress.show(4, 4, QStringLiteral("4 of 4"));
        progress.end();
        progress.end();
        progress.show(0, 2, QStringLiteral("0 %"));
        progress.end();
        out.flush();
        const QString bar1 = ProgressBar::bar(1, 4), bar4 = ProgressBar::bar(4, 4),
                      bar0 = ProgressBar::bar(0, 2);
        QCOMPARE(text, "\r" + bar1 + " 1 of 4  3 seconds remaining\x1b[K\r" + bar4 + " 4 of 4\x1b[K\n\r" +
                           bar0 + " 0 %\x1b[K\n");
    }

    // A second run of lines after end() starts counting its tenths again.
    void endStartsAgain() {
        QString text;
        QTextStream out(&text);
        ProgressBar progress(out, false);
        progress.show(100, 100, QStringLiteral("first"));
        progress.end();
        progress.show(0, 100, QStringLiteral("second"));
        out.flush();
        QCOMPARE(text, QString("first\nsecond\n"));
    }
};

QTEST_GUILESS_MAIN(TestProgressBar)
#include "tst_progressbar.moc"
