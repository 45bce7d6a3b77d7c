#include "Cli.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QFileDevice>
#include <cstdio>

#include "CliContext.h"
#include "ConnectionOptions.h"
#include "Language.h"
#include "LumoraVersion.h"
#include "TraceFile.h"

namespace {

const QList<CliCommand>& commands() {
    static const QList<CliCommand> list = {
        {"identify",
         "[conn]",
         "Open the instrument, identify it and check its firmware.",
         true,
         {},
         identifyCommand},
        {"records",
         "[conn]",
         "Print every record of the instrument's database as tab-separated text.",
         true,
         {},
         recordsCommand},
        {"export", "[conn] --output FILE [--format xlsx|text] [--gps pcx5|fugawi] [--fahrenheit] [--clear]",
         "Export the instrument's records to a workbook or a text file, optionally with GPS waypoints.", true,
         exportOptions(), exportCommand},
        {"config",
         "list | show NAME | set NAME [conn] | delete NAME",
         "Manage the stored interface configurations; --config NAME then stands for their settings.",
         false,
         {},
         configCommand},
        {"update",
         "check [conn] --url URL [--timeout S] [--proxy URL] | download --url URL --output FILE [--timeout "
         "S] "
         "[--proxy URL]",
         "Ask the update server for newer firmware for the instrument, or download a file from it.", false,
         updateOptions(), updateCommand},
        {"firmware",
         "info FILE | convert FILE.a20 | flash [conn] FILE [--no-high-speed] [--fbl1] [--force] | "
         "bootloader-version [conn]",
         "Check or convert a firmware file, write it into the instrument, or ask for its boot-loader "
         "version.",
         false, firmwareOptions(), firmwareCommand},
    };
    return list;
}

QString usage(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    text += QStringLiteral("\nCommands ([conn] = the connection options above):\n");
    for (const CliCommand& command : commands()) {
        text += QStringLiteral("  lumora %1 %2\n      %3\n")
                    .arg(QLatin1String(command.name), QLatin1String(command.usage),
                         QLatin1String(command.summary));
    }
    return text;
}

// Data that never reached its reader (a full disk behind a redirection, say) and a trace with lines missing
// must not pass for success.
int checkedOutput(QTextStream& out, QTextStream& err, int code) {
    out.flush();
    const auto* file = qobject_cast<const QFileDevice*>(out.device());
    bool failed = false;
    if (out.status() != QTextStream::Ok || (file && file->error() != QFileDevice::NoError)) {
        const QString reason = out.device() ? out.device()->errorString() : QString();
        err << "the output could not be written"
            << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) << '\n';
        failed = true;
    }
    const QString trace = TakeTraceFailure();
    if (!trace.isEmpty()) {
        err << trace << '\n';
        failed = true;
    }
    err.flush();
    return failed && code == EXIT_OK ? EXIT_FAILED : code;
}

int runCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lumora Tools command line: identify retroreflectometers and work with their data."));
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see Commands)."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the program's version."));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Message language de|en|fr|it."), QStringLiteral("LANG"),
                                      QStringLiteral("en"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(language);
    parser.addOptions(ConnectionOptions::commandLineOptions());
    // Commands may share an option (e.g. --output); it is registered once.
    QStringList registered;
    for (const CliCommand& command : commands()) {
        for (const QCommandLineOption& option : command.options) {
            if (registered.contains(option.names().first())) continue;
            registered << option.names();
            parser.addOption(option);
        }
    }

    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments)) {
        err << parser.errorText() << "\n";
        return EXIT_USAGE;
    }
    if (parser.isSet(help)) {
        out << usage(parser);
        return EXIT_OK;
    }
    if (parser.isSet(version)) {
        out << "lumora " << LUMORA_VERSION << '\n';
        return EXIT_OK;
    }
    static const QStringList languageNames{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr"),
                                           QStringLiteral("it")};
    const qsizetype languageIndex = languageNames.indexOf(parser.value(language).toLower());
    if (languageIndex < 0) {
        err << "--language: expected one of de|en|fr|it, got \"" << parser.value(language) << "\"\n";
        return EXIT_USAGE;
    }
    CliContext context{parser, out, err, static_cast<qint32>(LNG_GERMAN + 1000 * languageIndex),
                       isatty(fileno(stderr)) != 0};

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        err << usage(parser);
        return EXIT_USAGE;
    }
    for (const CliCommand& command : commands()) {
        if (positional.first() != QLatin1String(command.name)) continue;
        ConnectionOptions connection;
        if (command.needsConnection) {
            if (auto problem = ConnectionOptions::parse(parser, connection)) {
                err << *problem << '\n';
                return EXIT_USAGE;
            }
        }
        return command.run(context, connection, positional.mid(1));
    }
    err << "unknown command \"" << positional.first() << "\"; see lumora --help\n";
    return EXIT_USAGE;
}

}  // namespace

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    TakeTraceFailure();  // an earlier run in the same process is not this one's concern
    return checkedOutput(out, err, runCommand(arguments, out, err));
}
