// Whether a module may run: what the operator is told or asked instead, first as a table over the
// shell's situation and the module, then through the connection controller as the main window uses it.

#include <QTest>

#include "Language.h"
#include "LaunchRules.h"
#include "ShellLanguage.h"
#include "ShellRig.h"

// Declaring the enum as a metatype lets QTest carry it in a data column and fetch it with QFETCH.
Q_DECLARE_METATYPE(LaunchRules::Action)

namespace {

using Action = LaunchRules::Action;

// The messages of a launch, by text number.
ShellMessage launchMessage(int text) {
    // Each case gives the text number, title number, icon, buttons and no arguments; only 413 is a
    // yes/no question, and the others have a single Ok button. Any other number gives a default
    // message, which decide never uses because 0 maps to no message at all.
    switch (text) {
        case 402:
            return {402, 401, MessageIcon::Warning, MessageButtons::Ok, {}};
        case 413:
            return {413, 401, MessageIcon::Information, MessageButtons::YesNo, {}};
        case 415:
            return {415, 225, MessageIcon::Warning, MessageButtons::Ok, {}};
        case 414:
            return {414, 409, MessageIcon::Critical, MessageButtons::Ok, {}};
        default:
            return {};
    }
}

// The parameter order differs from the field order: reconnectRequired is last here with a default
// of false, but third in the braced initialiser, so the two orders must be kept in step.
ModuleTraits module(bool connectionRequired, bool simulationSupported, const QString& code,
                    bool reconnectRequired = false) {
    return {connectionRequired, simulationSupported, reconnectRequired, code};
}

}  // namespace

class TestLaunchRules : public QObject {
    Q_OBJECT

private slots:
    // Every test starts in English, since launch texts and controller messages are compared as
    // English strings.
    void init() { SetLanguage(LNG_ENGLISH); }

    void decide_data() {
        QTest::addColumn<bool>("connectionRequired");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("simulation");
        QTest::addColumn<bool>("simulationSupported");
        QTest::addColumn<bool>("firmwareAvailable");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("message");  // its text number; 0 for none

        // offered defaults to false, so only the rows about the answer to an offer need to name
        // it; the order of values streamed into the row must match the addColumn calls above.
        auto row = [](const char* name, bool required, bool configured, bool connected, bool simulation,
                      bool supported, bool firmware, const char* code, Action action, int message,
                      bool offered = false) {
            QTest::newRow(name) << required << configured << connected << simulation << supported << firmware
                                << QString::fromLatin1(code) << offered << action << message;
        };
        // Without a connection required only the firmware counts.
        row("free, firmware", false, false, false, false, false, true, "DEXP", Action::Run, 0);
        // Without firmware, a module is refused with 414 even when it needs no connection; the
        // loader code FBLU in the next row is the exception.
        row("free, no firmware", false, false, false, false, false, false, "DEXP", Action::Refuse, 414);
        row("free, no firmware, loader", false, false, false, false, false, false, "FBLU", Action::Run, 0);
        // Simulation being on but unsupported does not matter to a module that needs no
        // connection.
        row("free, simulation unsupported", false, true, true, true, false, true, "DEXP", Action::Run, 0);
        // A configuration comes first, and then no question about connecting is asked.
        row("not configured", true, false, false, false, true, true, "DEXP", Action::Refuse, 402);
        // Being connected does not skip the configuration check, so 402 still comes first.
        row("not configured, connected", true, false, true, false, true, true, "DEXP", Action::Refuse, 402);
        row("not configured, loader", true, false, false, false, false, false, "FBLU", Action::Refuse, 402);
        row("not connected", true, true, false, false, true, true, "DEXP", Action::OfferConnection, 413);
        row("not connected, loader", true, true, false, false, false, false, "FBLU", Action::OfferConnection,
            413);
        // Not being connected outranks the simulation flag, so the offer 413 comes instead of the
        // simulation refusal 415.
        row("not connected, simulation left on", true, true, false, true, false, true, "DEXP",
            Action::OfferConnection, 413);
        // After the offer: declined, or the open failed and said why.
        row("offer declined", true, true, false, false, true, true, "DEXP", Action::Stop, 0, true);
        row("offer taken", true, true, true, false, true, true, "DEXP", Action::Run, 0, true);
        row("offer taken, no firmware", true, true, true, false, true, false, "DEXP", Action::Refuse, 414,
            true);
        row("connected", true, true, true, false, false, true, "DEXP", Action::Run, 0);
        row("connected, no firmware", true, true, true, false, false, false, "DEXP", Action::Refuse, 414);
        row("connected, no firmware, loader", true, true, true, false, false, false, "FBLU", Action::Run, 0);
        // The loader exemption compares the code exactly, so lower-case fblu is treated like any
        // other module.
        row("connected, no firmware, code in other capitals", true, true, true, false, false, false, "fblu",
            Action::Refuse, 414);
        row("connected, no firmware, no code", true, true, true, false, false, false, "", Action::Refuse,
            414);
        // The simulation check comes before the firmware check: the loader row below is refused
        // with 415, although without simulation the loader would pass without firmware.
        row("simulation unsupported", true, true, true, true, false, true, "DEXP", Action::Refuse, 415);
        row("simulation unsupported, loader", true, true, true, true, false, false, "FBLU", Action::Refuse,
            415);
        row("simulation supported", true, true, true, true, true, true, "DEXP", Action::Run, 0);
        // With simulation supported, the loader runs without firmware, while an ordinary module in
        // the next row is refused with 414.
        row("simulation supported, loader", true, true, true, true, true, false, "FBLU", Action::Run, 0);
        row("simulation supported, no firmware", true, true, true, true, true, false, "DEXP", Action::Refuse,
            414);
    }
    void decide() {
        QFETCH(bool, connectionRequired);
        QFETCH(bool, configured);
        QFETCH(bool, connected);
        QFETCH(bool, simulation);
        QFETCH(bool, simulationSupported);
        QFETCH(bool, firmwareAvailable);
        QFETCH(QString, code);
        QFETCH(bool, offered);
        QFETCH(Action, action);
        QFETCH(int, message);
        // Decide takes the shell's situation as the configured, connected, simulation and firmware
        // flags, then the module's traits, then whether a connection was already offered.
        const LaunchRules::Decision decision =
            LaunchRules::Decide({configured, connected, simulation, firmwareAvailable},
                                module(connectionRequired, simulationSupported, code), offered);
        QCOMPARE(decision.action, action);
        // The expected message is rebuilt from its number and compared whole, so title, icon and
        // buttons must match as well as the text.
        QCOMPARE(decision.message, message ? std::optional(launchMessage(message)) : std::nullopt);
    }

    void launchTexts() {
        // The message looks its text up per language; the English 414 text keeps its CR-LF line
        // break.
        QCOMPARE(launchMessage(414).Text(LNG_ENGLISH),
                 QString("The connected device has no valid firmware.\r\nPlease you use the Add In 'Firmware "
                         "Update' in order to load the Firmware newly into the device."));
        // Titles come from the title number, so 415 and 413 show the titles of 225 and 401 in
        // German and in French.
        QCOMPARE(launchMessage(415).Title(LNG_GERMAN), QString("Simulationsmodus"));
        QCOMPARE(launchMessage(413).Title(LNG_FRENCH), QString("Pas de connexion"));
    }

    // The launch as the main window runs it: the question, the connection it opens, the refusals
    // and the close an add-in asks for.
    void runModule_data() {
        QTest::addColumn<Instrument>("instrument");
        QTest::addColumn<QString>("before");  // "closed", "connected" or "simulation"
        QTest::addColumn<bool>("answer");     // to the question about connecting
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("simulationSupported");
        QTest::addColumn<bool>("reconnectRequired");
        QTest::addColumn<QStringList>("events");  // asked, shown, run, and the controller's messages
        QTest::addColumn<bool>("connectedAfter");

        QTest::newRow("declined") << Instrument::Current << "closed" << false << "DEXP" << true << false
                                  << QStringList{"ask 413"} << false;
        QTest::newRow("taken") << Instrument::Current << "closed" << true << "DEXP" << true << false
                               << QStringList{"ask 413", "run"} << true;
        // The open says why it failed; the launch adds nothing.
        QTest::newRow("taken, instrument silent") << Instrument::Silent << "closed" << true << "DEXP" << true
                                                  << false << QStringList{"ask 413", "message 412"} << false;
        // An open that fails on out-dated firmware reports 410 itself; the launch adds nothing and
        // the controller stays closed.
        QTest::newRow("taken, firmware out-dated")
            << Instrument::OutDated << "closed" << true << "DEXP" << true << false
            << QStringList{"ask 413", "message 410"} << false;
        // A boot-monitor instrument connects, but the firmware check then refuses the module with
        // 414 and the connection stays open.
        QTest::newRow("taken, boot monitor") << Instrument::BootMonitor << "closed" << true << "DEXP" << true
                                             << false << QStringList{"ask 413", "show 414"} << true;
        // The loader code FBLU runs on the same instrument; simulationSupported being false does
        // not matter while the connection is real.
        QTest::newRow("taken, boot monitor, loader")
            << Instrument::BootMonitor << "closed" << true << "FBLU" << false << false
            << QStringList{"ask 413", "run"} << true;
        QTest::newRow("connected") << Instrument::Current << "connected" << false << "DEXP" << false << false
                                   << QStringList{"run"} << true;
        // The same as 'connected', except that the run asks for a reconnect, which leaves the
        // controller closed afterwards.
        QTest::newRow("reconnect required") << Instrument::Current << "connected" << false << "DEXP" << false
                                            << true << QStringList{"run"} << false;
        QTest::newRow("simulation unsupported") << Instrument::Silent << "simulation" << false << "DEXP"
                                                << false << false << QStringList{"show 415"} << true;
        QTest::newRow("simulation supported") << Instrument::Silent << "simulation" << false << "DEXP" << true
                                              << false << QStringList{"run"} << true;
    }
    void runModule() {
        QFETCH(Instrument, instrument);
        QFETCH(QString, before);
        QFETCH(bool, answer);
        QFETCH(QString, code);
        QFETCH(bool, simulationSupported);
        QFETCH(bool, reconnectRequired);
        QFETCH(QStringList, events);
        QFETCH(bool, connectedAfter);
        // The rig pairs a connection controller with a driver; script chooses how the virtual
        // instrument answers, as current, silent, out-dated or boot monitor.
        ShellRig rig;
        rig.script(instrument);
        // The second argument of SetConnection opens a simulation; the simulation rows expect it
        // to open even with an instrument that never answers.
        if (before == "connected") QVERIFY(rig.controller.SetConnection(true, false).open);
        if (before == "simulation") QVERIFY(rig.controller.SetConnection(true, true).open);
        // Whatever the setup recorded is dropped, so events holds only what the launch does.
        rig.events.clear();
        // Only the order of what the operator sees and what runs matters here.
        QObject::disconnect(&rig.controller, &CConnectionController::StateChanged, nullptr, nullptr);

        // RunModule takes three callbacks: the question, which returns the operator's answer; a
        // message shown without an answer; and the run, which returns whether the module wants the
        // connection closed afterwards.
        const bool ran = LaunchRules::RunModule(
            rig.controller, module(true, simulationSupported, code),
            [&](const ShellMessage& m) {
                rig.events << QStringLiteral("ask %1").arg(m.text);
                return answer;
            },
            [&](const ShellMessage& m) { rig.events << QStringLiteral("show %1").arg(m.text); },
            [&] {
                rig.events << QStringLiteral("run");
                return reconnectRequired;
            });
        QCOMPARE(rig.events, events);
        // RunModule reports true exactly when the module ran.
        QCOMPARE(ran, events.contains("run"));
        QCOMPARE(rig.controller.Connected(), connectedAfter);
        // A run that asks for a reconnect leaves the controller closed: the status shows the
        // padded not-connected text and the port is shut.
        if (reconnectRequired) {
            QCOMPARE(rig.controller.State().statusText, QString("     Not connected   "));
            QVERIFY(!rig.driver.ComPortOpen());
        }
    }
};

QTEST_GUILESS_MAIN(TestLaunchRules)
#include "tst_launchrules.moc"
