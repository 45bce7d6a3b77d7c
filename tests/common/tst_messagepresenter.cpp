/*
 * Tests two message presenters. The scripted one answers each Message from a fixed list of answers
 * and records every message it is given. The Qt one builds a QMessageBox for a button set through
 * messageBoxFor, while standardButton, answerOf and offers map between MessageAnswer values and
 * QMessageBox buttons. message() builds the Message both tests feed in.
 */
#include <QAbstractButton>
#include <QTest>

#include "QtMessagePresenter.h"
#include "ScriptedMessagePresenter.h"

// Declaring the enums as metatypes lets them be used as QTest data columns.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageAnswer)

class TestMessagePresenter : public QObject {
    Q_OBJECT

    static Message message(MessageButtons buttons, int number = 409) {
        // Fields are given in the order number, text, title, icon, buttons, which the checks on
        // shown[1] read back.
        return {number, QStringLiteral("text %1").arg(number), QStringLiteral("Lumora Tools"),
                MessageIcon::Warning, buttons};
    }

private slots:
    // Messages are written down whole and answered in order; a message the script did not foresee, or an
    // answer the message does not offer, is answered like a box closed without a button, and counted.
    void scriptedAnswersAndRecords() {
        // The three scripted answers are consumed one per message, in order.
        ScriptedMessagePresenter presenter({MessageAnswer::No, MessageAnswer::Retry, MessageAnswer::Ok});
        QCOMPARE(presenter.show(message(MessageButtons::YesNo, 1)), MessageAnswer::No);
        QCOMPARE(presenter.show(message(MessageButtons::RetryCancel, 2)), MessageAnswer::Retry);
        // The scripted Ok is not offered by YesNoCancel, so Cancel comes back and unscripted
        // becomes 1.
        QCOMPARE(presenter.show(message(MessageButtons::YesNoCancel, 3)), MessageAnswer::Cancel);
        QCOMPARE(presenter.unscripted, 1);
        // The script is used up, so the Ok box gets its escape answer Ok; unscripted reaching 2
        // shows that the scripted Ok was consumed by the third message.
        QCOMPARE(presenter.show(message(MessageButtons::Ok, 4)), MessageAnswer::Ok);
        QCOMPARE(presenter.unscripted, 2);
        // Every message is recorded, unscripted ones included.
        QCOMPARE(presenter.shown.size(), 4);
        QCOMPARE(presenter.shown[1].number, 2);
        QCOMPARE(presenter.shown[1].text, QString("text 2"));
        QCOMPARE(presenter.shown[1].title, QString("Lumora Tools"));
        QCOMPARE(presenter.shown[1].icon, MessageIcon::Warning);
        QCOMPARE(presenter.shown[1].buttons, MessageButtons::RetryCancel);
    }

    void boxes_data() {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButtons>("standard");
        // The answer for a box closed without a button: Cancel where offered, otherwise No for
        // YesNo, Abort for AbortRetryIgnore and Ok for Ok alone.
        QTest::addColumn<MessageAnswer>("escape");
        QTest::newRow("Ok") << MessageButtons::Ok << QMessageBox::StandardButtons(QMessageBox::Ok)
                            << MessageAnswer::Ok;
        QTest::newRow("OkCancel") << MessageButtons::OkCancel << (QMessageBox::Ok | QMessageBox::Cancel)
                                  << MessageAnswer::Cancel;
        QTest::newRow("YesNo") << MessageButtons::YesNo << (QMessageBox::Yes | QMessageBox::No)
                               << MessageAnswer::No;
        QTest::newRow("YesNoCancel") << MessageButtons::YesNoCancel
                                     << (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                     << MessageAnswer::Cancel;
        QTest::newRow("RetryCancel") << MessageButtons::RetryCancel
                                     << (QMessageBox::Retry | QMessageBox::Cancel) << MessageAnswer::Cancel;
        QTest::newRow("AbortRetryIgnore")
            << MessageButtons::AbortRetryIgnore
            << (QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore) << MessageAnswer::Abort;
    }
    // The box offers exactly the set's buttons, each pressed button comes back as its answer, and closing
    // the box gives the escape answer; the box is built but never shown.
    void boxes() {
        QFETCH(MessageButtons, buttons);
        QFETCH(QMessageBox::StandardButtons, standard);
        QFETCH(MessageAnswer, escape);
        const auto box = messageBoxFor(message(buttons));
        QCOMPARE(box->standardButtons(), standard);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->text(), QString("text 409"));
        QCOMPARE(box->windowTitle(), QString("Lumora Tools"));
        QCOMPARE(box->escapeButton(), box->button(standardButton(escape)));
        // Each button in the box maps to an answer the set offers and back to the same standard
        // button, so the mapping round-trips.
        for (QAbstractButton* b : box->buttons()) {
            const auto sb = box->standardButton(b);
            QVERIFY(offers(buttons, answerOf(sb, buttons)));
            QCOMPARE(standardButton(answerOf(sb, buttons)), sb);
        }
        // NoButton, as reported for a box closed without a button, maps to the set's escape
        // answer.
        QCOMPARE(answerOf(QMessageBox::NoButton, buttons), escape);
    }
};

QTEST_MAIN(TestMessagePresenter)
#include "tst_messagepresenter.moc"
