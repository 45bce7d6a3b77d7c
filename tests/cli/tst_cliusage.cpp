// The command line's help, usage faults, JSON output and language, run in-process on a temporary settings
// folder with a simulated instrument.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "CAppConfig.h"
#include "CRegistry.h"
#include "CliSettings.h"
#include "InProcessCli.h"
#include "Language.h"
#include "SettingsFolder.h"

namespace {

// "key: value" lines as a JSON object, values as the text shows them.
QJsonObject textFields(const QString& text) {
    // Splits each line at its first ": ", so a value holding ": " stays whole; a line without it
    // becomes a key with an empty value, and a repeated key keeps its last value.
    QJsonObject object;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        object.insert(line.section(": ", 0, 0), line.section(": ", 1));
    return object;
}

// A JSON value as the text form shows it.
QString shown(const QJsonValue& value) {
    // Booleans read yes and no, and numbers print through toInteger, as whole numbers without a
    // decimal point, the way the text form shows them.
    if (value.isBool()) return value.toBool() ? "yes" : "no";
    if (value.isDouble()) return QString::number(value.toInteger());
    return value.toString();
}

// Writes the Language value for the current user under the application's base path, where the
// shell keeps its language.
void storeLanguage(const QString& text) {
    CRegistry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    registry.setBasePath(CAppConfig::GetBasePath());
    registry.SaveString({}, "Language", text);
}

}  // namespace

class TestCliUsage : public QObject {
    Q_OBJECT

private slots:
    // Every case first renews the settings folder and fails before running if that does not work;
    // cleanup releases it afterwards.
    void init() { QVERIFY(mSettings.renew()); }
    void cleanup() { mSettings.release(); }

    // Each row gives the arguments, the exit code, texts that must appear and texts that must not;
    // 0 is help, 2 a usage fault, 1 a failure met once the work starts.
    void rules_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("contains");  // in stdout when the code is 0, else in stderr
        QTest::addColumn<QStringList>("lacks");

        // A path under a folder none that does not exist, so a trace file cannot be created there
        // and a firmware file is not found.
        const QString missing = QDir(mSettings.path()).filePath("none/x");
        // Help: the command's own options, exit 0.
        QTest::newRow("global help")
            << QStringList{"--help"} << 0
            << QStringList{"identify", "firmware", "Exit status", "128+N", "LUMORA_SETTINGS_DIR", "LANG"}
            << QStringList{"--gps"};
        // The lacks column checks that help lists only the command's own options, so export help
        // must not show update's --url.
        QTest::newRow("help export") << QStringList{"help", "export"} << 0
                                     << QStringList{"--output FILE", "--gps G", "--clear", "--port DEV"}
                                     << QStringList{"--url", "--fbl1"};
        // --help after update download shows the help of the whole update command, check included.
        QTest::newRow("update --help")
            << QStringList{"update", "download", "--help"} << 0
            << QStringList{"lumora update check [conn]", "--url URL", "--timeout S"}
            << QStringList{"--gps", "--clear"};
        QTest::newRow("config --help")
            << QStringList{"config", "--help"} << 0 << QStringList{"config rename OLD NEW", "--baud N"}
            << QStringList{"--init-timeout", "--simulation", "--trace"};
        QTest::newRow("firmware help")
            << QStringList{"help", "firmware"} << 0
            << QStringList{"firmware info FILE [--json]", "--no-high-speed"} << QStringList{"--output"};
        // Help for an unknown command is a usage fault with exit 2, not help.
        QTest::newRow("help for no command")
            << QStringList{"help", "bogus"} << 2 << QStringList{"unknown command \"bogus\""} << QStringList{};

        // An option the command does not take.
        QTest::newRow("update download --gps")
            << QStringList{"update", "download", "--url", "http://x/y", "--output", "f", "--gps", "pcx5"} << 2
            << QStringList{"lumora update download does not take the option --gps"} << QStringList{"pcx5\""};
        QTest::newRow("identify --clear")
            << QStringList{"identify", "--simulation", "--clear"} << 2
            << QStringList{"lumora identify does not take the option --clear"} << QStringList{};
        // An option no command knows is reported as unknown, not as one records does not take.
        QTest::newRow("records --bogus") << QStringList{"records", "--simulation", "--bogus"} << 2
                                         << QStringList{"unknown option --bogus"} << QStringList{};
        QTest::newRow("config set --trace")
            << QStringList{"config", "set", "X", "--trace", "t.log"} << 2
            << QStringList{"does not take the option --trace"} << QStringList{};

        // A missing required option or argument.
        QTest::newRow("export without --output")
            << QStringList{"export", "--simulation"} << 2 << QStringList{"lumora export needs --output FILE"}
            << QStringList{};
        QTest::newRow("firmware info without a file")
            << QStringList{"firmware", "info"} << 2 << QStringList{"lumora firmware info needs FILE"}
            << QStringList{};
        QTest::newRow("config rename with one name")
            << QStringList{"config", "rename", "A"} << 2 << QStringList{"needs NEW"} << QStringList{};
        // identify with neither --port nor --simulation has no instrument.
        QTest::newRow("no instrument")
            << QStringList{"identify"} << 2 << QStringList{"no instrument given"} << QStringList{};
        // A switch given a value with = is a usage fault.
        QTest::newRow("value for a switch") << QStringList{"identify", "--simulation=yes"} << 2
                                            << QStringList{"--simulation takes no value"} << QStringList{};
        // With no command, the fault message is followed by the list of commands.
        QTest::newRow("no command, unknown option")
            << QStringList{"--bogus"} << 2 << QStringList{"unknown option --bogus", "Commands:"}
            << QStringList{};
        // --port as the last argument has no value.
        QTest::newRow("value missing") << QStringList{"identify", "--simulation", "--port"} << 2
                                       << QStringList{"--port needs a value"} << QStringList{};

        // A value out of range, before the port is opened.
        QTest::newRow("data bits 4") << QStringList{"identify", "--simulation", "--data-bits", "4"} << 2
                                     << QStringList{"--data-bits: expected a whole number from 5 to 8"}
                                     << QStringList{};
        // Only the range fault is reported here; lacks checks that no missing-instrument fault
        // follows, since a port was given.
        QTest::newRow("port 0") << QStringList{"identify", "--port", "0"} << 2
                                << QStringList{"--port: a port number is 1 to 255, got 0"}
                                << QStringList{"no instrument given"};
        QTest::newRow("export format")
            << QStringList{"export", "--simulation", "--output", "x", "--format", "pdf"} << 2
            << QStringList{"--format: expected one of xlsx|text"} << QStringList{};
        QTest::newRow("update timeout")
            << QStringList{"update", "check", "--simulation", "--url", "http://x/y", "--timeout", "0"} << 2
            << QStringList{"--timeout: expected a whole number from 1 to 32767"} << QStringList{};

        // Several faults, every one named.
        QTest::newRow("several faults")
            << QStringList{"records", "--port",      "0",    "--data-bits", "4",     "--parity",
                           "x",       "--stop-bits", "3",    "--handshake", "maybe", "--read-timeout",
                           "0",       "--gps",       "pcx5", "extra"}
            << 2
            << QStringList{"--port:",
                           "--data-bits:",
                           "--parity:",
                           "--stop-bits:",
                           "--handshake:",
                           "--read-timeout:",
                           "does not take the option --gps",
                           "unexpected argument \"extra\"",
                           "see lumora help records"}
            << QStringList{};
        // --language before the command switches messages to German while option names stay as
        // typed; lacks checks that no English "needs" slips in.
        QTest::newRow("faults in German")
            << QStringList{"--language", "de", "export", "--simulation", "--data-bits", "9"} << 2
            << QStringList{"export braucht --output FILE",
                           "--data-bits: erwartet eine ganze Zahl von 5 bis 8"}
            << QStringList{"needs"};

        // Failures found as the work starts.
        QTest::newRow("trace file cannot be created")
            << QStringList{"identify", "--simulation", "--trace", missing} << 1
            << QStringList{"the trace file " + missing + " cannot be created"} << QStringList{"status:"};
        // The missing file is found once the work starts, so this is exit 1, not a usage fault.
        QTest::newRow("firmware info on a missing file")
            << QStringList{"firmware", "info", missing} << 1
            << QStringList{"the file " + missing + " does not exist"} << QStringList{};
    }
    // stdout is checked on exit 0 and stderr otherwise.
    void rules() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, lacks);
        const CliRun run = runLumora(arguments);
        QCOMPARE(run.code, code);
        const QString& text = code == 0 ? run.out : run.err;
        for (const QString& part : contains)
            QVERIFY2(text.contains(part), qPrintable(part + " in:\n" + text));
        for (const QString& part : lacks) QVERIFY2(!text.contains(part), qPrintable(part + " in:\n" + text));
        // A usage fault must print nothing on stdout.
        if (code == 2) QCOMPARE(run.out, QString());
    }

    // The JSON form carries the same keys and values as the text form.
    void identifyJson() {
        // Both runs use the simulated instrument, so they report the same values.
        const CliRun text = runLumora({"identify", "--simulation"});
        const CliRun json = runLumora({"identify", "--simulation", "--json"});
        QCOMPARE(json.code, text.code);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QVERIFY2(document.isObject(), qPrintable(error.errorString()));
        const QJsonObject expected = textFields(text.out);
        const QJsonObject object = document.object();
        // keys() of a QJsonObject come sorted, so the order of lines in the text form does not
        // matter, but each key must appear in both forms.
        QCOMPARE(object.keys(), expected.keys());
        for (const QString& key : object.keys())
            QCOMPARE(key + ": " + shown(object[key]), key + ": " + expected[key].toString());
        // firmware-v2 must be a JSON boolean, not the text yes or no.
        QVERIFY(object["firmware-v2"].isBool());
    }

    void recordsJson() {
        const CliRun text = runLumora({"records", "--simulation"});
        const CliRun json = runLumora({"records", "--simulation", "--json"});
        QCOMPARE(text.code, 0);
        QCOMPARE(json.code, 0);
        QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
        // The first text line holds the tab-separated column names; each later line is one record.
        const QStringList columns = lines.takeFirst().split('\t');
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8());
        QVERIFY(document.isArray());
        const QJsonArray array = document.array();
        QCOMPARE(array.size(), lines.size());
        // Guards against both forms being empty, which would let the loop pass without comparing
        // anything.
        QVERIFY(!lines.isEmpty());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject record = array[i].toObject();
            QStringList row;
            for (const QString& column : columns) row << record[column].toString();
            QCOMPARE(row.join('\t'), lines[i]);
            // Each JSON record must hold exactly the text form's columns, no extra key.
            QCOMPARE(record.size(), columns.size());
        }
    }

    // --language, else the language the shell stores, else the system's, else English.
    void choice_data() {
        // Columns: the --language value, the stored text, the system locale name and the expected
        // LNG_ constant.
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("language");
        QTest::newRow("asked wins") << "it"
                                    << "GER"
                                    << "fr_FR" << int(LNG_ITALIAN);
        // The asked value counts regardless of letter case.
        QTest::newRow("asked in capitals") << "FR"
                                           << ""
                                           << "de_DE" << int(LNG_FRENCH);
        QTest::newRow("stored") << ""
                                << "ger"
                                << "fr_FR" << int(LNG_GERMAN);
        QTest::newRow("stored English") << ""
                                        << "ENG"
                                        << "de_DE" << int(LNG_ENGLISH);
        // An unrecognised stored text gives English, not the system's language: it_IT would
        // otherwise have given Italian.
        QTest::newRow("stored unknown reads as English") << ""
                                                         << "XYZ"
                                                         << "it_IT" << int(LNG_ENGLISH);
        // de_AT gives German: the language counts, not the country.
        QTest::newRow("system") << ""
                                << ""
                                << "de_AT" << int(LNG_GERMAN);
        QTest::newRow("system Italian") << ""
                                        << ""
                                        << "it_CH" << int(LNG_ITALIAN);
        QTest::newRow("system not ours") << ""
                                         << ""
                                         << "es_ES" << int(LNG_ENGLISH);
        // The C locale names none of the program's languages, so English is used.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "C" << int(LNG_ENGLISH);
    }
    void choice() {
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        QFETCH(QString, system);
        QFETCH(int, language);
        // choose gets the three sources directly, so these rows need no process or stored
        // settings.
        QCOMPARE(CliSettings::choose(asked, stored, QLocale(system)), language);
    }

    // The program itself: the stored language, and the system's from LANG and LC_ALL.
    void languageOfTheProgram_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        // Each row sets LANG and LC_ALL, may store a language first, and expects the
        // unknown-option message in one language.
        QTest::newRow("stored German") << "GER"
                                       << "fr_FR.UTF-8" << QStringList{} << "unbekannte Option --bogus";
        QTest::newRow("system French") << ""
                                       << "fr_FR.UTF-8" << QStringList{} << "option inconnue --bogus";
        QTest::newRow("system Italian") << ""
                                        << "it_IT.UTF-8" << QStringList{} << "opzione sconosciuta --bogus";
        QTest::newRow("system not ours") << ""
                                         << "es_ES.UTF-8" << QStringList{} << "unknown option --bogus";
        QTest::newRow("asked English")
            << "GER"
            << "de_DE.UTF-8" << QStringList{"--language", "en"} << "unknown option --bogus";
    }
    void languageOfTheProgram() {
        QFETCH(QString, stored);
        QFETCH(QString, lang);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        // An empty stored text writes nothing, so the renewed folder holds no language.
        if (!stored.isEmpty()) storeLanguage(stored);
        QProcess lumora;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LANG and LC_ALL both take the row's locale, and LC_MESSAGES and LANGUAGE are removed, so
        // the inherited environment cannot choose another language.
        environment.insert("LANG", lang);
        environment.insert("LC_ALL", lang);
        environment.remove("LC_MESSAGES");
        environment.remove("LANGUAGE");
        lumora.setProcessEnvironment(environment);
        // --bogus ends the run as a usage fault with exit 2, so only the language of its message
        // matters.
        lumora.start(LUMORA_PATH, options + QStringList{"identify", "--simulation", "--bogus"});
        // The program gets at most sixty seconds to finish.
        QVERIFY(lumora.waitForFinished(60000));
        QCOMPARE(lumora.exitCode(), 2);
        const QString err = QString::fromUtf8(lumora.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
    }

private:
    // The temporary settings folder each case renews in init and releases in cleanup.
    SettingsFolder mSettings;
};

// Runs with a QCoreApplication only; the program under test runs in-process or as a child process.
QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cliusage.moc"
