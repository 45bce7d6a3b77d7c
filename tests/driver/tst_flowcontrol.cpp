// When the image download pauses and resumes the instrument.

#include <QTest>

#include "FlowControl.h"

// Table-driven test of FlowControl::next, which takes whether the download is paused and how many
// bytes are waiting, and returns whether to pause, resume or do nothing.
class TestFlowControl : public QObject {
    Q_OBJECT

private slots:
    // The rows pin a hysteresis. While running, only more than 9000 waiting pauses, and 9000
    // itself does not. While paused, only fewer than 3000 resumes. Anything from 3000 to 9001
    // therefore leaves the state as it is, so a level near one mark cannot flip the instrument
    // back and forth.
    void next_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<int>("action");
        // The actions are kept as int so the column holds a plain built-in type, and next() casts
        // its result to int the same way before comparing.
        const int none = int(FlowControl::Action::None);
        const int pause = int(FlowControl::Action::Pause);
        const int resume = int(FlowControl::Action::Resume);
        QTest::newRow("running, empty") << false << qint64(0) << none;
        QTest::newRow("running, at the pause mark") << false << qint64(9000) << none;
        QTest::newRow("running, above it") << false << qint64(9001) << pause;
        QTest::newRow("running, buffer overflowing") << false << qint64(20000) << pause;
        // A running transfer below the resume mark needs no action, because the resume mark only
        // matters once paused.
        QTest::newRow("running, below the resume mark") << false << qint64(2999) << none;
        QTest::newRow("paused, still full") << true << qint64(9001) << none;
        QTest::newRow("paused, between the marks") << true << qint64(5000) << none;
        QTest::newRow("paused, at the resume mark") << true << qint64(3000) << none;
        QTest::newRow("paused, below it") << true << qint64(2999) << resume;
        QTest::newRow("paused, empty") << true << qint64(0) << resume;
    }
    void next() {
        QFETCH(bool, paused);
        QFETCH(qint64, waiting);
        QFETCH(int, action);
        QCOMPARE(int(FlowControl::next(paused, waiting)), action);
    }
};

QTEST_GUILESS_MAIN(TestFlowControl)
#include "tst_flowcontrol.moc"
