/*
 * Tests the command transaction of CDriver through a DriverRig. The rig's fake port answers
 * scripted commands and records each write, its clock is virtual, and its events list records the
 * driver's signals as text, in order. Send is checked for commands answered only by a status line.
 * Receive is checked for how one line becomes a result and a response code, and Execute for
 * splitting a data reply into fields and repeating a garbled command. The static parsers are
 * checked on their own. The remaining tests cover cancelling from BeforeExecute, a port that is
 * not open or fails to write, and a call made from inside an event handler.
 */
#include <QTest>

#include "DriverRig.h"

using Bytes = QList<QByteArray>;

class TestTransaction : public QObject {
    Q_OBJECT

private slots:
    // A command answered only by its status line, sent with events.
    void waitedCommand_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("events");
        // Only the exact reply "*0 ok" makes the command succeed. A status with code 0 but other
        // text, or a data line, fails after one AfterExecute carrying code 0 or -1. A nonzero
        // status, an unreadable status, the monitor texts and silence each fail with two
        // CommunicationError events and no AfterExecute. Codes: -1 for an unreadable line, -3 when
        // nothing is received, -4 for monitor output, otherwise the status number.
        const QString before = "BeforeExecute", comm = "CommunicationError";
        QTest::newRow("exactly *0 ok")
            << QByteArray("*0 ok") << true << 0 << QStringList{before, "AfterExecute true 0"};
        QTest::newRow("code 0 with other text")
            << QByteArray("*0 done") << false << 0 << QStringList{before, "AfterExecute false 0", comm};
        QTest::newRow("error status fails twice")
            << QByteArray("*1 syntax error") << false << 1 << QStringList{before, comm, comm};
        QTest::newRow("range status")
            << QByteArray("*4 out of range") << false << 4 << QStringList{before, comm, comm};
        QTest::newRow("letter code") << QByteArray("*a text") << false << -1
                                     << QStringList{before, comm, comm};
        QTest::newRow("code without blank")
            << QByteArray("*0") << false << -1 << QStringList{before, comm, comm};
        QTest::newRow("monitor prompt")
            << QByteArray("## ready") << false << -4 << QStringList{before, comm, comm};
        QTest::newRow("monitor stars")
            << QByteArray("** Monitor") << false << -4 << QStringList{before, comm, comm};
        QTest::newRow("warmboot text") << QByteArray("ERROR: WARMBOOT VECTOR NOT FOUND") << false << -4
                                       << QStringList{before, comm, comm};
        QTest::newRow("silence") << QByteArray() << false << -3 << QStringList{before, comm, comm};
        QTest::newRow("data line") << QByteArray("GS 1") << false << -1
                                   << QStringList{before, "AfterExecute false -1", comm};
    }
    void waitedCommand() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, result);
        QFETCH(int, code);
        QFETCH(QStringList, events);
        DriverRig rig;
        rig.open();
        // The silence row queues nothing, so the read runs out and gives -3.
        if (!reply.isEmpty()) rig.port->answer("XX 4827", {{reply}});
        QCOMPARE(rig.driver.Send("XX 4827", true, true, true), result);
        QCOMPARE(rig.driver.ResponseCode(), code);
        QCOMPARE(rig.driver.Success(), result);
        QCOMPARE(rig.events, events);
        // Whatever the reply, the command goes out exactly once, ended by CR; statuses 1 and 4 are
        // not repeated.
        QCOMPARE(rig.port->writes, Bytes{"XX 4827\r"});
    }

    void receiveClassifiesLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        // A data line counts as success with code 0, and the line read is handed back whatever its
        // class. "##" on its own, and a warmboot message in any letter case and not only at the
        // start of the line, both give -4.
        QTest::newRow("data") << QByteArray("DS 5,800") << true << 0;
        QTest::newRow("status ok") << QByteArray("*0 ok") << true << 0;
        QTest::newRow("status 12") << QByteArray("*12 busy") << false << 12;
        QTest::newRow("negative status") << QByteArray("*-3 odd") << false << -3;
        QTest::newRow("hash prompt") << QByteArray("##") << false << -4;
        QTest::newRow("warmboot mixed case") << QByteArray("x Warmboot Vector Not Found") << false << -4;
        QTest::newRow("nothing") << QByteArray() << false << -3;
    }
    void receiveClassifiesLines() {
        QFETCH(QByteArray, line);
        QFETCH(bool, result);
        QFETCH(int, code);
        DriverRig rig;
        rig.open();
        if (!line.isEmpty()) rig.port->reply(line);
        QString got;
        QCOMPARE(rig.driver.Receive(got, true), result);
        QCOMPARE(got, QString::fromLatin1(line));
        QCOMPARE(rig.driver.ResponseCode(), code);
        // The first event reports the result and the code; a failure adds exactly one
        // CommunicationError.
        QCOMPARE(rig.events.first(),
                 QStringLiteral("AfterExecute %1 %2").arg(result ? "true" : "false").arg(code));
        QCOMPARE(rig.events.count("CommunicationError"), result ? 0 : 1);
    }

    void lineEnds() {
        // CR, LF and CR LF each end one line; the wire is Latin-1.
        DriverRig rig;
        rig.open();
        // Three different line ends in one buffer, plus byte 0xDF, which must come back as ß.
        rig.port->incoming =
            "one\r\ntwo\rthree\nStra\xDF"
            "e\r\n";
        QString line;
        for (const QString& expected :
             {QString("one"), QString("two"), QString("three"), QString::fromUtf8("Straße")}) {
            QVERIFY(rig.driver.Receive(line, false));
            QCOMPARE(line, expected);
        }
        // Once the buffer is used up, Receive fails with the time-out code -3.
        QVERIFY(!rig.driver.Receive(line, false));
        QCOMPARE(rig.driver.ResponseCode(), -3);
    }

    void getResponseCode_data() {
        // A status line is an asterisk, decimal digits and a blank; for example, "*12 text" gives
        // 12. A blank before the digits, a letter, a missing blank, a missing asterisk, empty text
        // and a number too large for an int all give -1.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        QTest::newRow("ok") << "*0 ok" << 0;
        QTest::newRow("two digits") << "*12 text" << 12;
        QTest::newRow("letter") << "*a text" << -1;
        QTest::newRow("no blank") << "*0" << -1;
        QTest::newRow("blank first") << "* 0 ok" << -1;
        QTest::newRow("no asterisk") << "0 ok" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("too large") << "*99999999999 x" << -1;
    }
    void getResponseCode() {
        QFETCH(QString, line);
        QFETCH(int, code);
        QCOMPARE(CDriver::GetResponseCode(line), code);
    }

    void splitFields_data() {
        // Commas split the text except inside quotes, and the quotes stay in the field. Empty text
        // gives one empty field, a trailing comma adds an empty last field, and an unclosed quote
        // keeps the rest of the text in one field.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("quoted comma stays") << "a,\"b,c\",d" << QStringList{"a", "\"b,c\"", "d"};
        QTest::newRow("empty text") << "" << QStringList{""};
        QTest::newRow("empty fields") << "a,,b," << QStringList{"a", "", "b", ""};
        QTest::newRow("unclosed quote") << "\"a,b" << QStringList{"\"a,b"};
    }
    void splitFields() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(CDriver::SplitFields(text), fields);
        // Asking field() for the index one past the end gives an empty string instead of failing.
        QCOMPARE(CDriver::field(fields, static_cast<int>(fields.size())), QString());
    }

    void trimValue_data() {
        // Every quote is removed wherever it stands, and blanks are trimmed from both ends of the
        // result. So "\" a b \"" becomes "a b", and the inner blank stays.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("quoted") << " \"352100101\""
                                << "352100101";
        QTest::newRow("blanks inside quotes") << "\" a b \""
                                              << "a b";
        QTest::newRow("inner quotes go too") << "x\"y\"z"
                                             << "xyz";
        QTest::newRow("empty") << ""
                               << "";
    }
    void trimValue() {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(CDriver::TrimValue(text), value);
    }

    void executeSplitsTheReply() {
        DriverRig rig;
        rig.open();
        // The reply repeats the command "DS" before its fields. Execute drops that echo and splits
        // the rest at the comma, giving " 5" (with its blank) and "800", and returns their count,
        // 2.
        rig.port->answer("DS", {{"DS 5,800"}});
        QStringList fields;
        QCOMPARE(rig.driver.Execute("DS", fields, true), 2);
        QCOMPARE(fields, (QStringList{" 5", "800"}));
        // One BeforeExecute, followed by two AfterExecute events for this single exchange.
        QCOMPARE(rig.events, (QStringList{"BeforeExecute", "AfterExecute true 0", "AfterExecute true 0"}));

        rig.port->answer("DX", {{"DS 5,800"}});
        QCOMPARE(rig.driver.Execute("DX", fields, true), 2);
        QCOMPARE(fields.first(), QString("DS 5"));  // the echo only goes when it is the command itself

        // A status reply instead of data gives no fields, and the status number becomes the code.
        rig.port->answer("GM 1", {{"*4 out of range"}});
        QCOMPARE(rig.driver.Execute("GM 1", fields, true), 0);
        QCOMPARE(rig.driver.ResponseCode(), 4);
    }

    void garbledDataCommandIsRepeatedFiveTimes() {
        DriverRig rig;
        rig.open();
        // Status 7 makes Execute send the command again. With every answer garbled, the first send
        // plus five repeats make six writes, after which code 7 stands and Success is false.
        rig.port->answer("GM 3", {{"*7 protocol violation"}});
        QStringList fields;
        QCOMPARE(rig.driver.Execute("GM 3", fields, true), 0);
        QCOMPARE(rig.port->commands(), Bytes(6, "GM 3"));
        QCOMPARE(rig.driver.ResponseCode(), 7);
        QVERIFY(!rig.driver.Success());
    }

    void garbledDataCommandRecovers() {
        DriverRig rig;
        rig.open();
        // Answers are used in order, so the third send gets the data line, and the repeats stop
        // there with code 0.
        rig.port->answer("GM 3", {{"*7 protocol violation"}, {"*7 protocol violation"}, {"GM 3,1.5"}});
        QStringList fields;
        QCOMPARE(rig.driver.Execute("GM 3", fields, true), 2);
        QCOMPARE(fields.last(), QString("1.5"));
        QCOMPARE(rig.port->commands().size(), 3);
        QCOMPARE(rig.driver.ResponseCode(), 0);
    }

    // A waited command whose status line came garbled: its repeat is answered once and read once, with no
    // time-out spent on a second read.
    void garbledWaitedCommand_data() {
        // answers holds the reply to each successive write of the command.
        QTest::addColumn<QList<Bytes>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("writes");
        QTest::newRow("recovers") << QList<Bytes>{{"*7 protocol violation"}, {"*0 ok"}} << true << 0 << 2;
        QTest::newRow("error after repeat")
            << QList<Bytes>{{"*7 protocol violation"}, {"*1 syntax error"}} << false << 1 << 2;
        // Five repeats inside the read, then one more round from the send: bounded, no nesting.
        QTest::newRow("always garbled") << QList<Bytes>{{"*7 protocol violation"}} << false << 7 << 12;
    }
    void garbledWaitedCommand() {
        QFETCH(QList<Bytes>, answers);
        QFETCH(bool, result);
        QFETCH(int, code);
        QFETCH(int, writes);
        DriverRig rig;
        rig.open();
        // script maps a command to its answers; writes counts every write, repeats included.
        rig.port->script["XX 4827"] = answers;
        QCOMPARE(rig.driver.Send("XX 4827", true, false, true), result);
        QCOMPARE(rig.driver.ResponseCode(), code);
        QCOMPARE(rig.port->writes.size(), writes);
        // No time-out was waited: each repeat found its answer at once.
        QCOMPARE(rig.clock->elapsedMs(), qint64(0));
    }

    void cancelInBeforeExecute() {
        DriverRig rig;
        rig.open();
        // This first Send leaves code 4 and a failure behind; the next Send is cancelled from
        // BeforeExecute.
        rig.port->answer("GS", {{"*4 out of range"}});
        rig.driver.Send("GS", true, false, true);
        rig.cancelNext = true;
        rig.events.clear();
        // A cancelled Send returns true, writes nothing and raises no further events. The code and
        // Success of the previous exchange stay as they were.
        QVERIFY(rig.driver.Send("GS", true, true, true));
        QCOMPARE(rig.events, QStringList{"BeforeExecute"});
        QCOMPARE(rig.port->writes.size(), 1);
        QCOMPARE(rig.driver.ResponseCode(), 4);
        QVERIFY(!rig.driver.Success());
    }

    void portNotOpen() {
        DriverRig rig;
        // open() was never called, so Send fails at once with -2 while still raising
        // BeforeExecute, AfterExecute and CommunicationError, in that order.
        QVERIFY(!rig.driver.Send("GS", false, true, true));
        QCOMPARE(rig.driver.ResponseCode(), -2);
        QCOMPARE(rig.events, (QStringList{"BeforeExecute", "AfterExecute false -2", "CommunicationError"}));
        QCOMPARE(rig.driver.GetSerialNumber(), QString());
        QCOMPARE(rig.driver.GetResponseText(rig.driver.ResponseCode()), QString("No connection"));
    }

    void responseTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Each code maps to a fixed English text; a code without one, such as 3, gives an empty
        // string.
        QTest::newRow("-4") << -4 << "No firmware loaded";
        QTest::newRow("-3") << -3 << "Timeout";
        QTest::newRow("-1") << -1 << "[Code unknown]";
        QTest::newRow("0") << 0 << "OK";
        QTest::newRow("1") << 1 << "Syntax error";
        QTest::newRow("4") << 4 << "Out of range";
        QTest::newRow("7") << 7 << "Protocol violation";
        QTest::newRow("3 has none") << 3 << "";
    }
    void responseTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        DriverRig rig;
        rig.driver.setLanguage(LNG_FRENCH);  // the driver answers in English whatever it is given
        QCOMPARE(rig.driver.GetResponseText(code), text);
    }

    void reentryFromAnEventIsTurnedAway() {
        DriverRig rig;
        rig.open();
        // After rig.application(), the port answers GS with the serial number expected below.
        rig.application();
        QString inner = "unset";
        bool innerBusy = false;
        // The handler calls into the driver while the outer GetSerialNumber is still running. The
        // driver must report itself busy, turn the inner call away with an empty result and a
        // "Busy" event, and write nothing for it.
        QObject::connect(&rig.driver, &CDriver::BeforeExecute, [&](bool&) {
            innerBusy = rig.driver.isBusy();
            inner = rig.driver.GetCompanyName();
        });
        QCOMPARE(rig.driver.GetSerialNumber(), QString("352100101"));
        QVERIFY(innerBusy);
        QCOMPARE(inner, QString());
        QVERIFY(rig.events.contains("Busy"));
        QCOMPARE(rig.port->commands(), Bytes{"GS"});
        // The busy flag is cleared once the outer call ends.
        QVERIFY(!rig.driver.isBusy());
    }

    void portFailureIsReportedNotThrown() {
        DriverRig rig;
        rig.open();
        rig.application();
        QCOMPARE(rig.driver.GetSerialNumber(), QString("352100101"));
        QVERIFY(rig.driver.Success());
        // From here on writes fail. The call must return empty instead of throwing, raise an
        // "Error Send" event and leave the driver not busy.
        rig.port->failWrite = true;
        QCOMPARE(rig.driver.GetSerialNumber(), QString());
        QVERIFY(rig.events.contains("Error Send 8020"));
        // The good exchange before must not make the failed one look successful.
        QVERIFY(!rig.driver.Success());
        QCOMPARE(rig.driver.ResponseCode(), int(RSP_PORT_NOT_OPEN));
        QVERIFY(!rig.driver.isBusy());
        // Writes work again and the same call succeeds, so the failure left no lasting state.
        rig.port->failWrite = false;
        QCOMPARE(rig.driver.GetSerialNumber(), QString("352100101"));
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
