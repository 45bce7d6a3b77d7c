/*
 * Parses and runs one command line, turning usage mistakes into exit status 2 before anything is
 * opened. A first scan of the raw arguments finds help, version, the language and option-value
 * slips before the command is known. The command and its form are then looked up in a static
 * table, and a QCommandLineParser is built with only that form's options. Every fault found is
 * gathered and printed together. The help text comes from the same table, and runCli turns
 * unwritten output or a trace failure into status 1 when the command itself succeeded.
 */
#include "Cli.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QFileDevice>
#include <QHash>
#include <cstdio>

#include "CliContext.h"
#include "CliSettings.h"
#include "ConnectionOptions.h"
#include "Language.h"
#include "LumoraVersion.h"
#include "TraceFile.h"

namespace {

// Firmware options that the forms info, convert and bootloader-version list in their `without`, so
// of the firmware forms only flash takes all three.
const QStringList kFlashOnly{QStringLiteral("no-high-speed"), QStringLiteral("fbl1"),
                             QStringLiteral("force")};

// Each entry holds its name, summary, option table, forms, an optional fault check (null for
// config) and the function that runs it. A form with an empty name marks a command without forms.
// The entries' order is the order of the global help.
const QList<CliCommand>& commands() {
    using enum CliConnection;
    // A function-local static, built on the first call and kept for the whole run, so the pointers
    // findCommand hands out stay valid.
    static const QList<CliCommand> list = {
        {"identify",
         "Open the instrument, identify it and check its firmware.",
         identifyOptions(),
         {{"", "", "", Instrument}},
         {},
         identifyCommand},
        {"records",
         "Print every record of the instrument's database as tab-separated text.",
         recordsOptions(),
         {{"", "", "", Instrument}},
         {},
         recordsCommand},
        {"export",
         "Export the instrument's records to a workbook, a text file or a GIS file, optionally with GPS waypoints.",
         exportOptions(),
         {{"", "", "", Instrument, {QStringLiteral("output")}}},
         exportFaults,
         exportCommand},
        {"config",
         "Manage the stored interface configurations; --config NAME then stands for their settings.",
         {},
         {{"list", "", "List the configurations with their port and line settings."},
          {"show", "NAME", "Show one configuration's settings."},
          {"set", "NAME", "Create or change a configuration; the settings not given stay as they are.",
           Settings},
          {"rename", "OLD NEW", "Give a configuration another name."},
          {"delete", "NAME", "Delete a configuration."}},
         {},
         configCommand},
        {"update",
         "Ask the update server for newer firmware for the instrument, or download a file from it.",
         updateOptions(),
         {{"check",
           "",
           "Ask for newer firmware; without --url, at the address the installation stored (LiveUpdateURL).",
           Instrument,
           {},
           {QStringLiteral("output")}},
          {"download",
           "",
           "Download a file from the update server.",
           None,
           {QStringLiteral("url"), QStringLiteral("output")},
           {QStringLiteral("json")}}},
         updateFaults,
         updateCommand},
        {"firmware",
         "Check or convert a firmware file, write it into the instrument, or ask for its boot-loader "
         "version.",
         firmwareOptions(),
         {{"info", "FILE", "Check a firmware file and show what it holds.", None, {}, kFlashOnly},
          {"convert",
           "FILE.a20",
           "Convert an S-record file into the boot loader's binary file.",
           None,
           {},
           kFlashOnly + QStringList{QStringLiteral("json")}},
          {"flash",
           "FILE",
           "Write a firmware file into the instrument.",
           Instrument,
           {},
           {QStringLiteral("json")}},
          {"bootloader-version",
           "",
           "Ask the instrument for its boot loader's version.",
           Instrument,
           {},
           kFlashOnly + QStringList{QStringLiteral("json")}}},
         {},
         firmwareCommand},
        {"evaluate",
         "Evaluate every series of the instrument's database: statistics, class and verdict, tab-separated.",
         evaluateOptions(),
         {{"", "", "", Instrument}},
         evaluateFaults,
         evaluateCommand},
        {"report",
         "Write the evaluation as a PDF acceptance report with tables, charts and maps.",
         evaluateOptions() + reportOptions(),
         {{"", "", "", Instrument, {QStringLiteral("output")}, {QStringLiteral("json")}}},
         reportFaults,
         reportCommand},
        {"archive",
         "Keep every download in the measurement archive (SQLite, or a shared PostgreSQL server) and list "
         "it.",
         archiveOptions(),
         {{"import",
           "",
           "Download the instrument's database into the archive; each record is stored once.",
           Instrument,
           {},
           archiveImportWithout()},
          {"list",
           "",
           "List the archive's instruments, downloads and series with their counts.",
           None,
           {},
           archiveListWithout()},
          {"export",
           "",
           "Export one instrument's archived measurements in any format export writes.",
           None,
           {QStringLiteral("output")},
           archiveExportWithout()},
          {"evaluate",
           "",
           "Evaluate one instrument's archived series as evaluate does.",
           None,
           {},
           archiveEvaluateWithout()}},
         archiveFaults,
         archiveCommand},
    };
    return list;
}

// Added to every form's parser and listed at the end of every help page.
QList<QCommandLineOption> globalOptions() {
    return {
        {{QStringLiteral("h"), QStringLiteral("help")},
         QStringLiteral("Show the help; after a command, that command's.")},
        {QStringLiteral("version"), QStringLiteral("Show the program's version.")},
        {QStringLiteral("language"),
         QStringLiteral(
             "Message language de|en|fr|it (default: the language stored by Lumora Tools, else the "
             "system's, else English)."),
         QStringLiteral("LANG")},
    };
}

// The last name is the long one where an option has a short alias too: {"h", "help"} gives "help".
// `without`, `required` and the usage line all match options by this name.
QString name(const QCommandLineOption& option) { return option.names().last(); }

// The options one form of a command takes, its connection options included.
QList<QCommandLineOption> optionsOf(const CliCommand& command, const CliAction& action) {
    QList<QCommandLineOption> options;
    // Leaves out what the form's `without` names; the connection options are then added by the
    // form's connection kind.
    for (const QCommandLineOption& option : command.options)
        if (!action.without.contains(name(option))) options << option;
    if (action.connection == CliConnection::Instrument) options += ConnectionOptions::commandLineOptions();
    if (action.connection == CliConnection::Settings) options += ConnectionOptions::settingsOptions();
    return options;
}

// Every option any command takes: its value's name (empty for a switch) by the option's name.
QHash<QString, QString> everyOption() {
    // Holds the global options, the [conn] options and every command's table. QHash::insert
    // replaces, so where two commands share an option name the later command's value name is kept.
    QHash<QString, QString> all;
    QList<QCommandLineOption> options = globalOptions() + ConnectionOptions::commandLineOptions();
    for (const CliCommand& command : commands()) options += command.options;
    for (const QCommandLineOption& option : options)
        for (const QString& n : option.names()) all.insert(n, option.valueName());
    return all;
}

// Exact, case-sensitive match on the table's names; nullptr when nothing matches.
const CliCommand* findCommand(const QString& name) {
    for (const CliCommand& command : commands())
        if (name == QLatin1String(command.name)) return &command;
    return nullptr;
}

// One letter gets "-", longer names get "--", and the value name follows: {"h", "help"} gives "-h,
// --help", and language gives "--language LANG".
QString spelled(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& n : option.names())
        names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) text += QLatin1Char(' ') + option.valueName();
    return text;
}

// The options, one a line (or more where the description is long), their descriptions in a column.
QString optionTable(const QList<QCommandLineOption>& options) {
    // Descriptions start at column 24 and lines wrap at 100. leftJustified does not cut, so an
    // option spelled wider than 23 columns pushes its first words further right.
    constexpr int kColumn = 24, kWidth = 100;
    const QString indent(kColumn, QLatin1Char(' '));
    QString text;
    for (const QCommandLineOption& option : options) {
        QString line = (QStringLiteral("  ") + spelled(option)).leftJustified(kColumn - 1) + QLatin1Char(' ');
        for (const QString& word : option.description().split(QLatin1Char(' '))) {
            // A line breaks only once it holds more than the indent, so a word too long for the
            // width still sits on a line of its own instead of looping on empty ones.
            if (line.size() + word.size() > kWidth && line.size() > kColumn) {
                text += line.trimmed().isEmpty() ? QString() : line.chopped(1) + QLatin1Char('\n');
                line = indent;
            }
            line += word + QLatin1Char(' ');
        }
        // chopped(1) drops the space added after the last word.
        text += line.chopped(1) + QLatin1Char('\n');
    }
    return text;
}

// *action.name is false for an empty form name, so "identify" gives "lumora identify" while
// "update check" gives "lumora update check".
QString commandLine(const CliCommand& command, const CliAction& action) {
    QStringList words{QStringLiteral("lumora"), QLatin1String(command.name)};
    if (*action.name) words << QLatin1String(action.name);
    return words.join(QLatin1Char(' '));
}

// A form's arguments come first, then [conn] or [settings] stands for all its connection options.
// Its command's options follow in table order, those in `required` bare and the rest in brackets;
// the options in `without` are skipped.
QString usageLine(const CliCommand& command, const CliAction& action) {
    QStringList words{commandLine(command, action)};
    if (*action.arguments) words << QLatin1String(action.arguments);
    if (action.connection == CliConnection::Instrument) words << QStringLiteral("[conn]");
    if (action.connection == CliConnection::Settings) words << QStringLiteral("[settings]");
    for (const QCommandLineOption& option : command.options) {
        if (action.without.contains(name(option))) continue;
        const QString text =
            QStringLiteral("--") + name(option) +
            (option.valueName().isEmpty() ? QString() : QLatin1Char(' ') + option.valueName());
        words << (action.required.contains(name(option)) ? text : QLatin1Char('[') + text + QLatin1Char(']'));
    }
    return words.join(QLatin1Char(' '));
}

// A command with one form shows its usage line and then its summary. One with several shows the
// summary and then each form's usage line with that form's summary. The options table lists all of
// the command's options, even those some forms leave out, and a connection section appears if any
// form takes it.
QString commandHelp(const CliCommand& command) {
    QString text;
    if (command.actions.size() == 1) {
        text += QStringLiteral("usage: %1\n\n%2\n")
                    .arg(usageLine(command, command.actions.first()), QLatin1String(command.summary));
    } else {
        text += QStringLiteral("%1\n\nusage:\n").arg(QLatin1String(command.summary));
        for (const CliAction& action : command.actions)
            text += QStringLiteral("  %1\n      %2\n")
                        .arg(usageLine(command, action), QLatin1String(action.summary));
    }
    if (!command.options.isEmpty()) text += QStringLiteral("\nOptions:\n") + optionTable(command.options);
    bool instrument = false, settings = false;
    for (const CliAction& action : command.actions) {
        instrument |= action.connection == CliConnection::Instrument;
        settings |= action.connection == CliConnection::Settings;
    }
    if (instrument)
        text += QStringLiteral("\nConnection options [conn]:\n") +
                optionTable(ConnectionOptions::commandLineOptions());
    if (settings)
        text += QStringLiteral("\nSettings of a configuration [settings]:\n") +
                optionTable(ConnectionOptions::settingsOptions());
    text += QStringLiteral("\nGlobal options:\n") + optionTable(globalOptions());
    return text;
}

// Command names are padded to 12 columns. "help" has no table entry, so it is added by hand.
QString globalHelp() {
    QString text = QStringLiteral(
        "usage: lumora [--language LANG] COMMAND [ARGUMENTS] [OPTIONS]\n"
        "       lumora help COMMAND | lumora COMMAND --help\n\n"
        "Lumora Tools command line: identify retroreflectometers and work with their data.\n\nCommands:\n");
    for (const CliCommand& command : commands())
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(12), QLatin1String(command.summary));
    text += QStringLiteral("  %1%2\n")
                .arg(QStringLiteral("help").leftJustified(12),
                     QStringLiteral("Show a command's usage and options."));
    text += QStringLiteral("\nGlobal options:\n") + optionTable(globalOptions());
    text += QStringLiteral(
        "\nExit status:\n"
        "  0      done\n"
        "  1      the work failed: the instrument, a file or the server did not do what was asked\n"
        "  2      usage error: the command line was wrong (every fault is named); nothing was done\n"
        "  128+N  firmware flash stopped by signal N (Ctrl-C: 130)\n"
        "\nEnvironment:\n"
        "  LUMORA_SETTINGS_DIR  folder of the settings files (interface configurations, language, update\n"
        "                       address) instead of the user's and the installation's configuration folders\n"
        "  LC_ALL, LANG         the system's language, used when neither --language nor the language stored\n"
        "                       by Lumora Tools chooses one\n");
    return text;
}

// Data that never reached its reader (a full disk behind a redirection, say) and a trace with lines missing
// must not pass for success.
int checkedOutput(QTextStream& out, QTextStream& err, qint32 language, int code) {
    // Flushing first makes a write error of still-buffered data show up in the stream's status or
    // the file's error.
    out.flush();
    // qobject_cast yields null for a device that is no QFileDevice; then only the stream's status
    // is checked.
    const auto* file = qobject_cast<const QFileDevice*>(out.device());
    bool failed = false;
    if (out.status() != QTextStream::Ok || (file && file->error() != QFileDevice::NoError)) {
        const QString reason = out.device() ? out.device()->errorString() : QString();
        err << FStr(cliTexts(), language, CliText::OutputNotWritten)
            << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) << '\n';
        failed = true;
    }
    // A trace failure text, if there is one, is printed and counts as a failure.
    const QString trace = TakeTraceFailure();
    if (!trace.isEmpty()) {
        err << trace << '\n';
        failed = true;
    }
    err.flush();
    // Only success becomes EXIT_FAILED. A usage error with unwritten output still returns 2.
    return failed && code == EXIT_OK ? EXIT_FAILED : code;
}

// What a first look at the arguments tells, before the command and so its options are known.
struct Scan {
    // Every argument that is no option, plus everything after "--".
    QStringList positional;
    bool help = false;
    bool version = false;
    // The value of the last --language given; empty when none was given or it came without a
    // value.
    std::optional<QString> language;
    QStringList valueMissing;  // options given last without their value
    QStringList valueGiven;    // switches given a value (--simulation=yes)
    QStringList options;       // every option's name as given
};

Scan scan(const QStringList& arguments) {
    const QHash<QString, QString> all = everyOption();
    Scan s;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // "--" ends the options; all that follows is positional.
        if (a == QLatin1String("--")) {
            s.positional += arguments.mid(i + 1);
            break;
        }
        // A lone "-" counts as positional.
        if (!a.startsWith(QLatin1Char('-')) || a.size() == 1) {
            s.positional << a;
            continue;
        }
        // Of a short-option cluster only 'h' is noted here, so "-vh" asks for help; the other
        // letters are judged by the parser later.
        if (!a.startsWith(QLatin1String("--"))) {
            s.help |= a.mid(1).contains(QLatin1Char('h'));
            continue;
        }
        const QString n = a.mid(2).section(QLatin1Char('='), 0, 0);
        std::optional<QString> value;
        s.options << n;
        // The value is everything after the first '=', so "--url=a=b" gives "a=b". A known switch
        // written this way is noted in valueGiven.
        if (a.contains(QLatin1Char('='))) {
            value = a.section(QLatin1Char('='), 1);
            if (all.contains(n) && all.value(n).isEmpty()) s.valueGiven << n;
        } else if (!all.value(n).isEmpty()) {
            if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                s.valueMissing << n;
        }
        s.help |= n == QLatin1String("help");
        s.version |= n == QLatin1String("version");
        if (n == QLatin1String("language") && value) s.language = value;
    }
    return s;
}

// `language` is set before any early return, so runCli's output check reports in the chosen
// language too.
int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, qint32& language) {
    const Scan s = scan(arguments);
    language =
        CliSettings::choose(s.language.value_or(QString()), CliSettings::storedLanguage(), QLocale::system());
    auto text = [&language](int number, const auto&... args) {
        return FStr(cliTexts(), language, number, args...);
    };
    QStringList faults;
    // A bad --language is collected, not reported at once; the branches that return help or the
    // version drop it.
    if (s.language && !CliSettings::fromCode(*s.language))
        faults << text(CliText::OneOf, QStringLiteral("--language"),
                       CliSettings::codes().join(QLatin1Char('|')), *s.language);

    // With no command, --version prints the version unless --help is also given. --help prints the
    // global help. Anything else is a usage error naming the unknown options, followed by the
    // global help.
    if (s.positional.isEmpty()) {
        if (s.version && !s.help) {
            out << "lumora " << LUMORA_VERSION << '\n';
            return EXIT_OK;
        }
        if (s.help) {
            out << globalHelp();
            return EXIT_OK;
        }
        // Without a command only the global options mean anything.
        const QHash<QString, QString> all = everyOption();
        for (const QString& n : s.options)
            if (!all.contains(n)) faults << text(CliText::UnknownOption, QStringLiteral("--") + n);
        for (const QString& fault : faults) err << fault << '\n';
        err << globalHelp();
        return EXIT_USAGE;
    }
    // "lumora help" alone shows the global help; "lumora help export" shows export's help, and any
    // further positional is ignored.
    const bool helpCommand = s.positional.first() == QLatin1String("help");
    if (helpCommand && s.positional.size() == 1) {
        out << globalHelp();
        return EXIT_OK;
    }
    const QString commandName = s.positional.value(helpCommand ? 1 : 0);
    const CliCommand* command = findCommand(commandName);
    // Returns at once, so faults collected earlier, such as a bad --language, are not printed.
    if (!command) {
        err << text(CliText::UnknownCommand, commandName) << '\n';
        return EXIT_USAGE;
    }
    if (helpCommand || s.help) {
        out << commandHelp(*command);
        return EXIT_OK;
    }

    // The form of the command, where it has several.
    const CliAction* action = nullptr;
    QStringList actionNames;
    for (const CliAction& a : command->actions) {
        actionNames << QLatin1String(a.name);
        // QLatin1String("") equals an empty QString, so a command's single unnamed form always
        // matches. A named form must equal the second positional. "lumora config" leaves none and
        // gives NeedsOneOf with "list|show|set|rename|delete"; "lumora config foo" gives OneOf
        // naming "foo".
        if (QLatin1String(a.name) == (*a.name ? s.positional.value(1) : QString())) action = &a;
    }
    if (!action) {
        const QString names = actionNames.join(QLatin1Char('|'));
        faults << (s.positional.size() < 2
                       ? text(CliText::NeedsOneOf, QStringLiteral("lumora ") + commandName, names)
                       : text(CliText::OneOf, QStringLiteral("lumora ") + commandName, names,
                              s.positional[1]));
        for (const QString& fault : faults) err << fault << '\n';
        err << text(CliText::SeeHelp, commandName) << '\n';
        return EXIT_USAGE;
    }
    const QString commandText = commandLine(*command, *action);

    // Only the options this form takes are known to its parser, so any other is a fault.
    QCommandLineParser parser;
    parser.addOptions(globalOptions());
    parser.addOptions(optionsOf(*command, *action));
    // parse expects a program name first. On failure, unknown options known to another command are
    // reported as not taken by this form, the others as unknown. Missing or surplus values from
    // the scan are added unless that option is already reported, and parser.errorText() is used
    // only when nothing else explains the failure. Checking goes on afterwards so that every fault
    // is shown at once.
    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments)) {
        const QHash<QString, QString> all = everyOption();
        for (const QString& unknown : parser.unknownOptionNames()) {
            const QString spelledName =
                (unknown.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + unknown;
            faults << (all.contains(unknown) ? text(CliText::OptionNotTaken, commandText, spelledName)
                                             : text(CliText::UnknownOption, spelledName));
        }
        for (const QString& missing : s.valueMissing)
            if (!parser.unknownOptionNames().contains(missing))
                faults << text(CliText::NeedsValue, QStringLiteral("--") + missing);
        for (const QString& given : s.valueGiven)
            if (!parser.unknownOptionNames().contains(given))
                faults << text(CliText::TakesNoValue, QStringLiteral("--") + given);
        if (faults.isEmpty()) faults << parser.errorText();
    }
    // Terminal detection looks at the process's C stderr, not at the `err` stream itself.
    CliContext context{parser, out, err, language, isatty(fileno(stderr)) != 0};

    // The positionals after the command and form name are counted against the form's argument
    // words. "lumora config rename a" has one of "OLD NEW" and gives Needs with "NEW"; a surplus
    // names the first extra argument.
    const QStringList rest = s.positional.mid(*action->name ? 2 : 1);
    const QStringList expected =
        QString::fromLatin1(action->arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (rest.size() > expected.size())
        faults << text(CliText::UnexpectedArgument, rest[expected.size()]);
    else if (rest.size() < expected.size())
        faults << text(CliText::Needs, commandText, expected.mid(rest.size()).join(QLatin1Char(' ')));
    // A required option counts as given only if its last name is in parser.optionNames().
    for (const QCommandLineOption& option : command->options) {
        if (action->required.contains(name(option)) && !parser.optionNames().contains(name(option)))
            faults << text(CliText::Needs, commandText,
                           QStringLiteral("--%1 %2").arg(name(option), option.valueName()));
    }
    ConnectionOptions connection;
    // Both connection kinds parse their options here; the last flag is true only for Instrument
    // forms.
    if (action->connection != CliConnection::None)
        faults += ConnectionOptions::parse(parser, connection, language,
                                           action->connection == CliConnection::Instrument);
    // The command's own check runs even when faults were already found, so its faults join the
    // same report.
    if (command->check) faults += command->check(context, *action);
    if (!faults.isEmpty()) {
        for (const QString& fault : faults) err << fault << '\n';
        err << text(CliText::SeeHelp, commandName) << '\n';
        return EXIT_USAGE;
    }
    // The trace file is prepared only once usage is clean, and a problem with it counts as a
    // failed run (1), not as a usage error.
    if (auto problem = connection.prepareTraceFile(language)) {
        err << *problem << '\n';
        return EXIT_FAILED;
    }
    // The command gets the positionals after its name, so its form name comes first where it has
    // one.
    return command->run(context, connection, s.positional.mid(1));
}

}  // namespace

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    TakeTraceFailure();  // an earlier run in the same process is not this one's concern
    // English is only the starting value; runCommand sets the chosen language before doing
    // anything else.
    qint32 language = LNG_ENGLISH;
    const int code = runCommand(arguments, out, err, language);
    return checkedOutput(out, err, language, code);
}
