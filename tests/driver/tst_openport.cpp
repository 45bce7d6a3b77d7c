/*
 * Tests the driver's port opening through DriverRig, which joins the driver to a scripted serial
 * port, a settable clock and a record of raised events. The tests cover the settings text,
 * creation defaults, identifying the instrument from its short version answer, the boot-monitor
 * probe at two speeds, what silence costs in time-outs, failing and re-entered opening, simulation
 * mode, driver info, identity queries, date-keyed factory setters and the flash loader's use of
 * the port. Most tests open the port first, script answers with port->answer or reply, and then
 * check the port's recorded writes, commands, settings and read time-outs.
 */
#include <QDate>
#include <QRegularExpression>
#include <QTest>

#include "CFlashBootLoader.h"
#include "DriverRig.h"

using Bytes = QList<QByteArray>;

class TestOpenPort : public QObject {
    Q_OBJECT

private slots:
    // The settings text is baud, parity letter, data bits and stop bits. An unknown parity value
    // (7) leaves the letter empty, and one and a half stop bits is written as 2.
    void settingsText_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<QString>("settings");
        QTest::newRow("defaults") << 19200 << int(CPR_NONE) << 8 << int(CSB_1) << "19200,n,8,1";
        QTest::newRow("odd parity") << 19200 << int(CPR_ODD) << 8 << int(CSB_1) << "19200,o,8,1";
        QTest::newRow("unknown parity") << 19200 << 7 << 8 << int(CSB_1) << "19200,,8,1";
        QTest::newRow("one and a half stop bits")
            << 19200 << int(CPR_NONE) << 8 << int(CSB_15) << "19200,n,8,2";
        QTest::newRow("space, 7 bits") << 9600 << int(CPR_SPACE) << 7 << int(CSB_2) << "9600,s,7,2";
    }
    void settingsText() {
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(QString, settings);
        DriverRig rig;
        // A fresh rig starts at 19200,n,8,1 before any setter runs.
        QCOMPARE(rig.port->settings(), QString("19200,n,8,1"));
        rig.driver.setComBaud(baud);
        rig.driver.setComParity(parity);
        rig.driver.setComDataBits(dataBits);
        rig.driver.setComStopBits(stopBits);
        QCOMPARE(rig.port->settings(), settings);
    }

    // The read time-out is 5000 ms and the initialize time-out 1000 ms, with CR termination. The
    // response code is 0 but Success is false before any operation has run.
    void creationDefaults() {
        DriverRig rig;
        QCOMPARE(rig.driver.ComReadTimeOut(), 5000);
        QCOMPARE(rig.driver.ComInitializeTimeoOut(), 1000);
        QCOMPARE(rig.driver.ComTermination(), int(CMT_CR));
        QCOMPARE(rig.driver.ResponseCode(), 0);
        QVERIFY(!rig.driver.Success());
        QCOMPARE(rig.driver.Language(), int(LNG_ENGLISH));
        rig.driver.setLanguage(LNG_GERMAN);
        // Asking for German leaves the language at English.
        QCOMPARE(rig.driver.Language(), int(LNG_ENGLISH));
        rig.driver.setComPort("/dev/ttyUSB0");
        // setComPort hands the device path to the port as its port number.
        QCOMPARE(rig.port->portNumber(), QVariant("/dev/ttyUSB0"));
    }

    void identification_data() {
        QTest::addColumn<QByteArray>("shortVersion");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("firmwareError");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("invalid");  // the InvalidFirmware argument; empty when not raised
        // The helper lambda keeps each row to one call with its columns in order.
        auto row = [](const char* name, QByteArray s, int status, QString device, int error, QString min,
                      bool v2, QString invalid) {
            QTest::newRow(name) << s << status << device << error << min << v2 << invalid;
        };
        row("2100 by code", "HRV-F1 1.12", OPS_OK, "HRV 2100+", FW_OK, "0.24", false, "");
        row("2100 by number, too old", "HRV-2100 0.23", OPS_WRONG_FIRMWARE, "HRV 2100+", FW_OUT_DATED, "0.24",
            false, "0.23");
        row("2600 at minimum", "HRV-2600 2.03", OPS_OK, "HRV 2600", FW_OK, "2.03", true, "");
        row("2600 lower case", "hrv-2600 2.10", OPS_OK, "HRV 2600", FW_OK, "2.03", true, "");
        row("2600 out-dated", "HRV-2600 2.01", OPS_WRONG_FIRMWARE, "HRV 2600", FW_OUT_DATED, "2.03", true,
            "2.01");
        row("other HRV", "HRV-9999 3.00", OPS_WRONG_FIRMWARE, "?????", FW_NONE, "", true, "3.00");
        row("2630", "HPV-2630 2.19", OPS_OK, "HPV 2630", FW_OK, "2.19", true, "");
        row("2630 out-dated", "HPV-2630 2.18", OPS_WRONG_FIRMWARE, "HPV 2630", FW_OUT_DATED, "2.19", true,
            "2.18");
        row("2630 beta",
            "2630_\xDF"
            "2.20",
            OPS_WRONG_FIRMWARE, "HPV 2630", FW_BETA, "2.19", true, "2.20");
        row("2100 beta",
            "2100_\xDF"
            "1.00",
            OPS_WRONG_FIRMWARE, "HRV 2100+", FW_BETA, "2.03", false, "1.00");
        row("2600 beta",
            "2600_\xDF"
            "2.50",
            OPS_WRONG_FIRMWARE, "HRV 2600", FW_BETA, "2.03", true, "2.50");
        row("unknown model", "XYZ-1 1.00", OPS_WRONG_FIRMWARE, "?????", FW_NONE, "", false, "1.00");
        row("no version at all", "HRV-F1", OPS_WRONG_FIRMWARE, "HRV 2100+", FW_OUT_DATED, "0.24", false, "");
    }
    void identification() {
        QFETCH(QByteArray, shortVersion);
        QFETCH(int, status);
        QFETCH(QString, device);
        QFETCH(int, firmwareError);
        QFETCH(QString, minimum);
        QFETCH(bool, v2);
        QFETCH(QString, invalid);
        DriverRig rig;
        rig.application(shortVersion);
        // The device name is empty until OpenPort has identified the instrument.
        QCOMPARE(rig.driver.GetDriverInfo(DRI_DEVICE_NAME), QString());
        QCOMPARE(rig.driver.OpenPort(), status);
        QCOMPARE(rig.driver.GetDriverInfo(DRI_DEVICE_NAME), device);
        QCOMPARE(rig.driver.FirmwareError(), firmwareError);
        QCOMPARE(rig.driver.GetDriverInfo(DRI_FIRMWARE), minimum);
        QCOMPARE(rig.driver.FirmwareV2(), v2);
        // Firmware counts as available even when it is the wrong one.
        QVERIFY(rig.driver.FirmwareAvailable());
        QVERIFY(rig.driver.ComPortOpen());  // wrong firmware leaves the port open for an update
        // InvalidFirmware fires once, with the version text, only for wrong firmware. When no
        // version can be found its argument is empty.
        QCOMPARE(rig.events.filter("InvalidFirmware"),
                 status == OPS_WRONG_FIRMWARE ? QStringList{"InvalidFirmware " + invalid} : QStringList{});
    }

    void identificationOnTheWire() {
        DriverRig rig;
        rig.application();
        // A leftover line sits in the input before opening, and OpenPort must still succeed
        // without taking it as an answer.
        rig.port->reply("stale line from before");
        rig.driver.setComInitializeTimeoOut(300);
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        // The probe goes out as a bare terminator, followed by GS and GV 1 twice.
        QCOMPARE(rig.port->writes, (Bytes{"\r", "GS\r", "GV 1\r", "GV 1\r"}));
        QCOMPARE(rig.port->receiveBuffer, 10000);
        QCOMPARE(rig.port->transmitBuffer, 512);
        // The probe reads with the short time-out, identification with the normal one again.
        QCOMPARE(rig.port->readTimeouts, (QList<int>{300, 5000, 5000, 5000}));
        QCOMPARE(rig.driver.ComReadTimeOut(), 5000);
        // The clock must have pumped events at least once while the driver waited for answers.
        QVERIFY(rig.clock->pumps >= 1);
        // The identification commands are ordinary operations with their events.
        QCOMPARE(rig.events.count("BeforeExecute"), 3);
    }

    void terminationCharacter() {
        DriverRig rig;
        rig.open();
        rig.driver.setComTermination(CMT_LF);
        // With LF set, each command goes out ending in LF. The answer "GS 42" gives "42", the text
        // after the echoed command.
        rig.port->answer("GS", {{"GS 42"}});
        QCOMPARE(rig.driver.GetSerialNumber(), QString("42"));
        QCOMPARE(rig.port->writes, Bytes{"GS\n"});
    }

    // How an instrument without application firmware shows itself.
    void bootMonitor_data() {
        QTest::addColumn<QByteArray>("firstAnswer");  // to "M" at the normal speed
        QTest::addColumn<QByteArray>("breakAnswer");  // to the first break
        QTest::addColumn<QByteArray>("fastAnswer");   // to "M" at 38400
        QTest::addColumn<int>("status");
        // This column lists every port setting applied, in order. The port moves to 38400 only
        // after garbled bytes at the normal speed. Total silence stops at 19200, and a recognised
        // prompt or break answer ends the probe at once.
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("stars prompt") << QByteArray("** Monitor") << QByteArray() << QByteArray()
                                      << int(OPS_NO_FIRMWARE) << QStringList{"19200,n,8,1"};
        QTest::newRow("hash prompt") << QByteArray("##") << QByteArray() << QByteArray()
                                     << int(OPS_NO_FIRMWARE) << QStringList{"19200,n,8,1"};
        QTest::newRow("answers the break") << QByteArray() << QByteArray("COMM-ERROR") << QByteArray()
                                           << int(OPS_NO_FIRMWARE) << QStringList{"19200,n,8,1"};
        // Bytes that make no sense at 19200 send the probe to 38400, where "** Monitor" is then
        // recognised.
        QTest::newRow("only at 38400")
            << QByteArray("\x80\x81") << QByteArray("\x82") << QByteArray("** Monitor")
            << int(OPS_NO_FIRMWARE) << QStringList{"19200,n,8,1", "38400,N,8,1"};
        QTest::newRow("garbage at both speeds")
            << QByteArray("\x80") << QByteArray("\x82") << QByteArray("\x83") << int(OPS_COMMUNICATION_ERROR)
            << QStringList{"19200,n,8,1", "38400,N,8,1"};
        // Nothing at all arrives, so no second speed is tried and opening fails.
        QTest::newRow("silence") << QByteArray() << QByteArray() << QByteArray()
                                 << int(OPS_COMMUNICATION_ERROR) << QStringList{"19200,n,8,1"};
    }
    void bootMonitor() {
        QFETCH(QByteArray, firstAnswer);
        QFETCH(QByteArray, breakAnswer);
        QFETCH(QByteArray, fastAnswer);
        QFETCH(int, status);
        QFETCH(QStringList, settings);
        DriverRig rig;
        // The scripted instrument answers only "M", and picks its answer by the speed the port is
        // set to at that moment.
        rig.port->onWrite = [&](const QByteArray& command) {
            const bool fast = rig.port->settings().startsWith("38400");
            const QByteArray answer = fast ? fastAnswer : firstAnswer;
            if (command == "M" && !answer.isEmpty()) rig.port->reply(answer);
        };
        int breaksSeen = 0;
        rig.port->onBreak = [&](bool on) {
            // Only the end of the first break gets the break answer.
            if (!on && breaksSeen++ == 0 && !breakAnswer.isEmpty()) rig.port->reply(breakAnswer);
        };
        QCOMPARE(rig.driver.OpenPort(), status);
        QCOMPARE(rig.port->settingsHistory, settings);
        // The first command sent is empty, so only its terminator goes out.
        QCOMPARE(rig.port->commands().first(), QByteArray());
        QCOMPARE(rig.port->writes.at(1), QByteArray("M"));  // the monitor probe has no terminator
        // The port stays open only when a boot monitor was found, and firmware then counts as
        // unavailable.
        QCOMPARE(rig.driver.ComPortOpen(), status == OPS_NO_FIRMWARE);
        QCOMPARE(rig.driver.FirmwareAvailable(), status != OPS_NO_FIRMWARE);
        QCOMPARE(rig.driver.ComReadTimeOut(), 5000);
        // Breaks are recorded as on and off pairs, and each pair must be 500 ms apart on the rig
        // clock.
        for (qsizetype i = 1; i < rig.port->breaks.size(); i += 2)
            QCOMPARE(rig.port->breaks[i].first - rig.port->breaks[i - 1].first, qint64(500));
        if (status == OPS_NO_FIRMWARE) QCOMPARE(rig.driver.ResponseCode(), -4);
    }

    void silenceCostsTheProbeTimeOuts() {
        DriverRig rig;
        QCOMPARE(rig.driver.OpenPort(), int(OPS_COMMUNICATION_ERROR));
        // Empty command, one discarded line, four tries after "M", one after the break at each speed.
        QCOMPARE(rig.port->readTimeouts, QList<int>(7, 1000));
        // Seven reads at 1000 ms plus one 500 ms break make 7500 ms, and the clock advances by
        // nothing else.
        QCOMPARE(rig.clock->elapsedMs(), qint64(7 * 1000 + 500));
        QVERIFY(rig.events.count("CommunicationError") >= 2);
    }

    void lostDuringIdentification() {
        DriverRig rig;
        // The probe gets an error reply, which still counts as an answer, so GS follows. GS gets
        // no answer, so opening fails and the port is closed again, unlike with wrong firmware.
        rig.port->answer("", {{"*1 syntax error"}});
        QCOMPARE(rig.driver.OpenPort(), int(OPS_COMMUNICATION_ERROR));
        QVERIFY(!rig.driver.ComPortOpen());
        QCOMPARE(rig.port->commands(), (Bytes{"", "GS"}));
    }

    void portThatCannotBeOpened() {
        DriverRig rig;
        // The port refuses to open. The driver raises error 8002 from OpenPort, is not left busy
        // and writes nothing.
        rig.port->failOpen = true;
        QCOMPARE(rig.driver.OpenPort(), int(OPS_COMMUNICATION_ERROR));
        QVERIFY(rig.events.contains("Error OpenPort 8002"));
        QVERIFY(!rig.driver.isBusy());
        QVERIFY(rig.port->writes.isEmpty());
    }

    void reopeningAnOpenPort() {
        DriverRig rig;
        rig.application();
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        // A second OpenPort on an open port opens it again and still succeeds, and ClosePort then
        // closes it.
        QCOMPARE(rig.port->openCount, 2);
        rig.driver.ClosePort();
        QVERIFY(!rig.driver.ComPortOpen());
    }

    void openPortReenteredFromAnEvent() {
        DriverRig rig;
        rig.application();
        int inner = -1;
        // This calls OpenPort again from inside the outer OpenPort's first BeforeExecute. The
        // inner call must return OPS_OK without writing anything, raise one Busy event and not
        // reopen the port.
        QObject::connect(&rig.driver, &CDriver::BeforeExecute, [&](bool&) {
            // The guard lets only the first BeforeExecute re-enter. Without it, every later
            // command of the outer identification would call OpenPort again.
            if (inner < 0) {
                const int writes = static_cast<int>(rig.port->writes.size());
                inner = rig.driver.OpenPort();
                QCOMPARE(rig.port->writes.size(), writes);
            }
        });
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        QCOMPARE(inner, int(OPS_OK));
        QCOMPARE(rig.events.count("Busy"), 1);
        QCOMPARE(rig.port->openCount, 1);
    }

    void simulation() {
        DriverRig rig;
        rig.application();
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        // GS is refused here, so Success is false going into simulation.
        rig.port->script["GS"] = {{"*1 syntax error"}};
        rig.driver.GetSerialNumber();
        QVERIFY(!rig.driver.Success());

        // Turning simulation on closes the port and clears the failure left by the refused GS.
        rig.driver.setSimulation(true);
        QVERIFY(!rig.driver.ComPortOpen());
        QVERIFY(rig.driver.Success());
        QCOMPARE(rig.driver.ResponseCode(), 0);
        // The write count is kept so the simulated calls below can be shown to send nothing.
        const auto writes = rig.port->writes.size();
        QCOMPARE(rig.driver.OpenPort(), int(OPS_OK));
        QCOMPARE(rig.driver.GetDriverInfo(DRI_DEVICE_NAME), QString("?????"));
        QCOMPARE(rig.driver.GetSerialNumber(), QString("352100101"));
        QCOMPARE(rig.driver.GetCompanyName(), QString("Kavell GmbH"));
        QCOMPARE(rig.driver.GetManufacturerName(), QString("Kavell GmbH"));
        QCOMPARE(rig.driver.GetLongVersion(), QString("Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02"));
        QCOMPARE(rig.driver.GetShortVersion(), QString("HRV-F1 1.12"));
        QCOMPARE(rig.driver.GetFirmwareVersion(), QString("0.24"));
        QCOMPARE(rig.port->writes.size(), writes);
        QCOMPARE(rig.port->openCount, 1);
    }

    void driverInfo_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("pattern");
        // Index -1 gives the module code and 0 the driver name. The device and minimum (1 and 4)
        // stay empty after rig.open, 2 is a version of three dotted numbers and unused indexes
        // such as 7 give empty text.
        QTest::newRow("module code") << -1 << "^SP2D$";
        QTest::newRow("driver name") << 0 << "^Lumora COM interface$";
        QTest::newRow("device before opening") << 1 << "^$";
        QTest::newRow("version") << 2 << "^\\d+\\.\\d+\\.\\d+$";
        QTest::newRow("copyright") << 3 << "Copyright";
        QTest::newRow("minimum before opening") << 4 << "^$";
        QTest::newRow("anything else") << 7 << "^$";
    }
    void driverInfo() {
        QFETCH(int, which);
        QFETCH(QString, pattern);
        DriverRig rig;
        rig.open();
        rig.driver.Send("GS", true, false, true);  // leaves a failure behind
        QVERIFY(QRegularExpression(pattern).match(rig.driver.GetDriverInfo(which)).hasMatch());
        // GetDriverInfo sets Success back to true and the response code back to 0, whatever it
        // returns.
        QVERIFY(rig.driver.Success());
        QCOMPARE(rig.driver.ResponseCode(), 0);
    }

    void identityQueries_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("success");
        // The value is the text after the echoed command and a blank, with quotes and trailing
        // blanks removed. A bare echo such as "GS" gives empty text, and a refusal gives empty
        // text with Success false.
        QTest::newRow("serial in quotes")
            << QByteArray("GS") << QByteArray("GS \"352100101\"") << "352100101" << true;
        QTest::newRow("serial letters only") << QByteArray("GS") << QByteArray("GS") << "" << true;
        QTest::newRow("company") << QByteArray("GC") << QByteArray("GC \"Kavell GmbH\" ") << "Kavell GmbH"
                                 << true;
        QTest::newRow("manufacturer")
            << QByteArray("GH") << QByteArray("GH M\xFCller") << QString::fromUtf8("Müller") << true;
        QTest::newRow("refused") << QByteArray("GS") << QByteArray("*1 syntax error") << "" << false;
        // The long version comes back exactly as received, blanks included.
        QTest::newRow("long version as it stands")
            << QByteArray("GV") << QByteArray("  Kavell HRV  ") << "  Kavell HRV  " << true;
        // The firmware version is the text after the blank or after the underscore-and-0xDF
        // marker. With neither present it is empty.
        QTest::newRow("firmware after blank")
            << QByteArray("GV 1") << QByteArray("HRV-F1 1.12") << "1.12" << true;
        QTest::newRow("firmware after sharp s") << QByteArray("GV 1")
                                                << QByteArray(
                                                       "2630_\xDF"
                                                       "2.20")
                                                << "2.20" << true;
        QTest::newRow("firmware unmarked") << QByteArray("GV 1") << QByteArray("HRVF1") << "" << true;
        QTest::newRow("firmware refused")
            << QByteArray("GV 1") << QByteArray("*1 syntax error") << "" << false;
    }
    void identityQueries() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(QString, value);
        QFETCH(bool, success);
        DriverRig rig;
        rig.open();
        // Each reply is followed by an extra line, to show what each query does with input left
        // after its value.
        rig.port->answer(command, {{reply, "trailing line"}});
        QString got;
        if (command == "GS") got = rig.driver.GetSerialNumber();
        if (command == "GC") got = rig.driver.GetCompanyName();
        if (command == "GH") got = rig.driver.GetManufacturerName();
        if (command == "GV") got = rig.driver.GetLongVersion();
        if (command == "GV 1") got = rig.driver.GetFirmwareVersion();
        QCOMPARE(got, value);
        QCOMPARE(rig.driver.Success(), success);
        // Each query sends exactly its one command.
        QCOMPARE(rig.port->commands(), Bytes{command});
        // Identity queries throw away whatever followed the value line.
        if (success && command.startsWith("G") && command.size() == 2 && command != "GV")
            QVERIFY(rig.port->incoming.isEmpty());
    }

    void factorySetters_data() {
        // The key must be the rig clock's current date in ISO form, and only then is "XX 4827"
        // sent, followed by "SC" with the name. The computer's own date is ignored. At 23:59:59
        // plus one second the date moves on, so the earlier key fails. A key that is not a date
        // sends nothing, and a refused unlock stops before SC.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("unlockReply");
        QTest::addColumn<Bytes>("commands");
        const QDateTime evening(QDate(2009, 3, 2), QTime(23, 59, 59));
        const Bytes unlocked{"XX 4827", "SC Tessaly GmbH"};
        QTest::newRow("today unlocks") << evening << "2009-03-02" << QByteArray("*0 ok") << unlocked;
        QTest::newRow("other day") << evening << "2009-03-01" << QByteArray("*0 ok") << Bytes{};
        QTest::newRow("the computer's own date")
            << evening << QDate::currentDate().toString(Qt::ISODate) << QByteArray("*0 ok") << Bytes{};
        QTest::newRow("yesterday's key a second after midnight")
            << evening.addSecs(1) << "2009-03-02" << QByteArray("*0 ok") << Bytes{};
        QTest::newRow("not a date") << evening << "4827" << QByteArray("*0 ok") << Bytes{};
        QTest::newRow("unlock refused")
            << evening << "2009-03-02" << QByteArray("*1 syntax error") << Bytes{"XX 4827"};
    }
    void factorySetters() {
        QFETCH(QDateTime, now);
        QFETCH(QString, key);
        QFETCH(QByteArray, unlockReply);
        QFETCH(Bytes, commands);
        DriverRig rig;
        rig.open();
        rig.clock->setNow(now);
        rig.port->answer("XX 4827", {{unlockReply}});
        rig.port->answer("SC Tessaly GmbH", {{"*0 ok"}});
        rig.driver.XXSetCompanyName(key, "Tessaly GmbH");
        QCOMPARE(rig.port->commands(), commands);
        // XXSetSerialNumber adds no command in any row, even with a key that unlocked the company
        // name.
        rig.driver.XXSetSerialNumber(key, "123");
        QCOMPARE(rig.port->commands(), commands);
    }

    void loaderBorrowsTheOpenPort() {
        DriverRig rig;
        rig.application();
        rig.driver.OpenPort();
        auto first = rig.driver.GetFlashBootLoaderObject();
        auto second = rig.driver.GetFlashBootLoaderObject();
        // Each call makes a new loader, and both use the driver's own port, which is already open.
        QVERIFY(first && second && first != second);
        QCOMPARE(&first->port(), static_cast<SerialPort*>(rig.port.get()));
        QVERIFY(first->port().isOpen());
    }
};

QTEST_GUILESS_MAIN(TestOpenPort)
#include "tst_openport.moc"
