// The shell's connection: what each answer of the driver to opening makes of the message shown and of
// the state the main window shows, with the real driver on a scripted port and virtual time.

#include <QSignalSpy>
#include <QTest>

#include "Language.h"
#include "OpenOutcome.h"
#include "ShellLanguage.h"
#include "ShellRig.h"

Q_DECLARE_METATYPE(std::optional<ShellMessage>)

namespace {

ShellMessage connectionError(int text, QStringList args = {}) {
    return {text, 409, MessageIcon::Warning, MessageButtons::Ok, args};
}

}  // namespace

class TestConnectionController : public QObject {
    Q_OBJECT

private slots:
    // Each test starts in English so that the literal status texts below, such as "     Not
    // connected   ", match even after a test such as statusInTheCurrentLanguage has switched to
    // another language.
    void init() { SetLanguage(LNG_ENGLISH); }

    // After the status bar is built: the indicator in place, not connected, ready to open.
    void startState() {
        // A fresh rig is compared as a whole ConnectionState, so every field not set here must
        // still hold its default value: the indicator is shown, status text 163 is padded with
        // blanks on both sides, and Close is disabled.
        ShellRig rig;
        ConnectionState expected;
        expected.indicatorShown = true;
        expected.statusTextNumber = 163;
        expected.statusText = "     Not connected   ";
        expected.closeEnabled = false;
        QCOMPARE(rig.controller.State(), expected);
        // The rig already has a configuration selected, yet the driver's port stays closed until
        // SetConnection asks for it.
        QVERIFY(rig.controller.HasSelectedDeviceConfig());
        QVERIFY(!rig.driver.ComPortOpen());
    }

    // The decision alone, for every answer the driver can give.
    void openOutcome_data() {
        // Status and firmware error are ints rather than the enums, so the last row can pass 7, a
        // status no enumerator names.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("firmwareError");
        QTest::addColumn<std::optional<ShellMessage>>("message");
        QTest::addColumn<bool>("open");
        const std::optional<ShellMessage> none;
        // A device with only a boot monitor still counts as open and shows no message.
        QTest::newRow("ok") << int(OPS_OK) << int(FW_OK) << none << true;
        QTest::newRow("boot monitor only") << int(OPS_NO_FIRMWARE) << int(FW_NONE) << none << true;
        QTest::newRow("no answer") << int(OPS_COMMUNICATION_ERROR) << int(FW_NONE)
                                   << std::optional(connectionError(412)) << false;
        QTest::newRow("unknown model")
            << int(OPS_WRONG_FIRMWARE) << int(FW_NONE) << std::optional(connectionError(416)) << false;
        // A beta firmware warns with the device's version and still opens; an out-dated one gets
        // the device's version and then the required one, and does not open.
        QTest::newRow("beta") << int(OPS_WRONG_FIRMWARE) << int(FW_BETA)
                              << std::optional(connectionError(417, {"2.20"})) << true;
        QTest::newRow("out-dated") << int(OPS_WRONG_FIRMWARE) << int(FW_OUT_DATED)
                                   << std::optional(connectionError(410, {"2.20", "2.03"})) << false;
        // A wrong-firmware status whose firmware error is FW_OK gives neither a message nor an
        // open connection.
        QTest::newRow("wrong, yet firmware ok") << int(OPS_WRONG_FIRMWARE) << int(FW_OK) << none << false;
        QTest::newRow("unknown status") << 7 << int(FW_OK) << none << false;
    }
    void openOutcome() {
        QFETCH(int, status);
        QFETCH(int, firmwareError);
        QFETCH(std::optional<ShellMessage>, message);
        QFETCH(bool, open);
        // For is checked on its own, with no driver. The message texts show that "2.20" is the
        // device's version and "2.03" the version the software requires.
        const OpenOutcome outcome = OpenOutcome::For(status, firmwareError, "2.20", "2.03");
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.open, open);
    }

    void messageTexts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("firmwareError");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("out-dated, English")
            << int(LNG_ENGLISH) << int(FW_OUT_DATED) << "Connection error"
            << "The device that is connected has out-dated firmware. To use this software you need Version "
               "2.03 "
               "of the firmware. Please contact your dealer for further help.";
        QTest::newRow("beta, English")
            << int(LNG_ENGLISH) << int(FW_BETA) << "Connection error"
            << "The firmware version 2.20on the device that is connected is a beta "
               "version. Never use this device for production. Please contact your "
               "dealer for further help.";
        QTest::newRow("out-dated, Italian")
            << int(LNG_ITALIAN) << int(FW_OUT_DATED) << "Errore di connessione"
            << "Il dispositivo collegato ha un firmware obsoleto. Per utilizzare questo software è "
               "necessaria la "
               "versione 2.03 del firmware. Contattare il rivenditore per ulteriore assistenza.";
    }
    // The status is fixed at wrong firmware, and the firmware error picks the text. The title is
    // the same for both firmware errors and changes only with the language.
    void messageTexts() {
        QFETCH(int, language);
        QFETCH(int, firmwareError);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const OpenOutcome outcome = OpenOutcome::For(OPS_WRONG_FIRMWARE, firmwareError, "2.20", "2.03");
        QVERIFY(outcome.message);
        QCOMPARE(outcome.message->Title(language), title);
        QCOMPARE(outcome.message->Text(language), text);
    }

    // Opening each instrument through the controller: the message, the state the window shows, and
    // whether the port is left open.
    void opening_data() {
        QTest::addColumn<Instrument>("instrument");
        QTest::addColumn<bool>("simulation");
        QTest::addColumn<std::optional<ShellMessage>>("message");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("portOpen");
        const std::optional<ShellMessage> none;
        // 352100101 in the status text is the number the scripted instrument reports.
        QTest::newRow("current firmware")
            << Instrument::Current << false << none << true << "     Connected to 352100101   " << true;
        QTest::newRow("boot monitor only")
            << Instrument::BootMonitor << false << none << true << "     Connected (No Firmware)   " << true;
        // The beta warning is shown, yet the connection is made and the window shows it as
        // connected.
        QTest::newRow("beta") << Instrument::Beta << false << std::optional(connectionError(417, {"2.20"}))
                              << true << "     Connected to 352100101   " << true;
        // Left open, so that a firmware update can follow.
        QTest::newRow("out-dated") << Instrument::OutDated << false
                                   << std::optional(connectionError(410, {"2.01", "2.03"})) << false
                                   << "     Not connected   " << true;
        // An unknown model is refused, but its port is left open just as with out-dated firmware.
        QTest::newRow("unknown model")
            << Instrument::UnknownModel << false << std::optional(connectionError(416)) << false
            << "     Not connected   " << true;
        // When nothing answers, the open fails and the port is closed again.
        QTest::newRow("silent") << Instrument::Silent << false << std::optional(connectionError(412)) << false
                                << "     Not connected   " << false;
        // A simulation says so whatever instrument is at the port.
        QTest::newRow("simulation") << Instrument::Silent << true << none << true
                                    << "     Connected (Simulation)   " << false;
        QTest::newRow("simulation, instrument without firmware")
            << Instrument::BootMonitor << true << none << true << "     Connected (Simulation)   " << false;
    }
    void opening() {
        QFETCH(Instrument, instrument);
        QFETCH(bool, simulation);
        QFETCH(std::optional<ShellMessage>, message);
        QFETCH(bool, connected);
        QFETCH(QString, statusText);
        QFETCH(bool, portOpen);
        ShellRig rig;
        // script decides what the fake port answers, so it must come before the open. The state
        // taken before the open is the reference a failed open is compared against.
        rig.script(instrument);
        const ConnectionState before = rig.controller.State();

        // SetConnection returns the same OpenOutcome that For builds, so the message and the open
        // flag are compared directly against the table.
        const OpenOutcome outcome = rig.controller.SetConnection(true, simulation);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.open, connected);
        const ConnectionState& state = rig.controller.State();
        QCOMPARE(state.statusText, statusText);
        QCOMPARE(rig.driver.ComPortOpen(), portOpen);
        // The driver's simulation flag follows the request even when the open fails.
        QCOMPARE(rig.driver.Simulation(), simulation);
        if (!connected) {
            // A failed open changes nothing the window shows.
            QCOMPARE(state, before);
            // rig.events records "message N" and "state N" in the order they happen. A failed open
            // leaves at most the message and never a state event.
            QCOMPARE(rig.events,
                     message ? QStringList{QStringLiteral("message %1").arg(message->text)} : QStringList{});
            return;
        }
        QVERIFY(state.connected);
        QCOMPARE(state.simulation, simulation);
        QCOMPARE(state.indicator, IndicatorColour::Green);
        QVERIFY(!state.openEnabled);
        QVERIFY(state.closeEnabled);
        QVERIFY(!state.simulationEnabled);
        // The message comes before the window shows the connection.
        QStringList expected;
        if (message) expected << QStringLiteral("message %1").arg(message->text);
        // Exactly one state event follows, and it carries the number of the status text now shown.
        expected << QStringLiteral("state %1").arg(state.statusTextNumber);
        QCOMPARE(rig.events, expected);
    }

    // Closing after a successful open turns the indicator red, brings back text 163, and enables
    // Open and Simulation while disabling Close.
    void closing() {
        ShellRig rig;
        rig.script(Instrument::Current);
        QVERIFY(rig.controller.SetConnection(true, false).open);
        rig.controller.SetConnection(false, false);
        const ConnectionState& state = rig.controller.State();
        QVERIFY(!state.connected);
        QCOMPARE(state.indicator, IndicatorColour::Red);
        QCOMPARE(state.statusTextNumber, 163);
        QVERIFY(state.openEnabled);
        QVERIFY(!state.closeEnabled);
        QVERIFY(state.simulationEnabled);
        QVERIFY(!rig.driver.ComPortOpen());
    }

    // A refused firmware leaves the port open; the next close or the shutdown closes it.
    void shutdownClosesAPortLeftOpen() {
        // The out-dated instrument is refused but leaves the port open. Shutdown closes that port
        // and also hides the indicator.
        ShellRig rig;
        rig.script(Instrument::OutDated);
        QVERIFY(!rig.controller.SetConnection(true, false).open);
        QVERIFY(rig.driver.ComPortOpen());
        rig.controller.Shutdown();
        QVERIFY(!rig.driver.ComPortOpen());
        QVERIFY(!rig.controller.State().indicatorShown);
    }

    void statusInTheCurrentLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("notConnected");
        QTest::newRow("German") << int(LNG_GERMAN) << "Verbunden mit 352100101"
                                << "Nicht verbunden";
        QTest::newRow("English") << int(LNG_ENGLISH) << "Connected to 352100101"
                                 << "Not connected";
        QTest::newRow("French") << int(LNG_FRENCH) << "Connecté à 352100101"
                                << "Non connecté";
        QTest::newRow("Italian") << int(LNG_ITALIAN) << "Connesso a 352100101"
                                 << "Non connesso";
    }
    // The language is switched after the rig is built but before the open, so the status text
    // follows the language in effect at each change. trimmed drops the padding blanks.
    void statusInTheCurrentLanguage() {
        QFETCH(int, language);
        QFETCH(QString, connected);
        QFETCH(QString, notConnected);
        ShellRig rig;
        rig.script(Instrument::Current);
        SetLanguage(language);
        QVERIFY(rig.controller.SetConnection(true, false).open);
        QCOMPARE(rig.controller.State().statusText.trimmed(), connected);
        rig.controller.SetConnection(false, false);
        QCOMPARE(rig.controller.State().statusText.trimmed(), notConnected);
    }

    // The rig starts with "Lab" as ID 0. addDevice adds "Field" with ID 7 and a device path, and
    // FillDeviceConfigList rereads the list in that order.
    void configurationList() {
        ShellRig rig;
        rig.addDevice(QStringLiteral("Field"), 7, QStringLiteral("/dev/ttyField"));
        rig.controller.FillDeviceConfigList();
        using Entry = CConnectionController::DeviceConfigEntry;
        QCOMPARE(rig.controller.DeviceConfigList(), (QList<Entry>{{"Lab", 0}, {"Field", 7}}));
        QCOMPARE(rig.controller.SelectedDeviceConfig(), 0);
        // The argument 1 is Field's place in the list, not its ID 7, and the port path shows that
        // Field's settings reached the port.
        rig.controller.SelectDeviceConfig(1);
        rig.script(Instrument::Current);
        QVERIFY(rig.controller.SetConnection(true, false).open);
        QCOMPARE(rig.port->portNumber(), QVariant("/dev/ttyField"));
        // Refilling (after the configuration dialog) always ends not connected.
        rig.controller.FillDeviceConfigList();
        QVERIFY(!rig.controller.Connected());
        QVERIFY(!rig.driver.ComPortOpen());
        QCOMPARE(rig.controller.SelectedDeviceConfig(), 0);
    }

    // Without any configuration nothing can be opened; a port still open is not kept behind
    // "Not connected".
    void noConfiguration() {
        // The out-dated instrument leaves the port open. After the configurations are cleared,
        // refilling closes the port and disables Open, Close and Simulation. Even a simulated open
        // is then refused.
        ShellRig rig;
        rig.script(Instrument::OutDated);
        QVERIFY(!rig.controller.SetConnection(true, false).open);
        QVERIFY(rig.driver.ComPortOpen());
        rig.devices.Clear();
        rig.controller.FillDeviceConfigList();
        const ConnectionState& state = rig.controller.State();
        QVERIFY(!state.openEnabled);
        QVERIFY(!state.closeEnabled);
        QVERIFY(!state.simulationEnabled);
        QCOMPARE(state.statusTextNumber, 163);
        QVERIFY(!rig.controller.HasSelectedDeviceConfig());
        QVERIFY(!rig.driver.ComPortOpen());
        QVERIFY(!rig.controller.SetConnection(true, true).open);
        QVERIFY(!rig.controller.Connected());
    }

    // With the monitor on, the traffic reaches the tracer and each close adds one separator.
    void tracing_data() {
        QTest::addColumn<bool>("traceFlag");
        QTest::newRow("monitor") << true;
        QTest::newRow("no monitor") << false;
    }
    // Opening and closing twice tells one separator per close apart from a single separator for
    // the whole run. With the monitor on, the first traced send is "GS"; with it off, nothing is
    // traced.
    void tracing() {
        QFETCH(bool, traceFlag);
        ShellRig rig;
        rig.controller.setTraceFlag(traceFlag);
        QSignalSpy sent(&rig.controller, &CConnectionController::TraceSend);
        QSignalSpy separators(&rig.controller, &CConnectionController::TraceSeparator);
        rig.script(Instrument::Current);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(rig.controller.SetConnection(true, false).open);
            rig.controller.SetConnection(false, false);
        }
        QCOMPARE(rig.driver.Trace(), traceFlag);
        QCOMPARE(separators.count(), traceFlag ? 2 : 0);
        QCOMPARE(sent.isEmpty(), !traceFlag);
        if (traceFlag) QCOMPARE(sent.first().first().toString(), QString("GS"));
    }
};

QTEST_GUILESS_MAIN(TestConnectionController)
#include "tst_connectioncontroller.moc"
