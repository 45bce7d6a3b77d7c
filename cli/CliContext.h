#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

#include "CliTexts.h"
#include "FStr.h"

class CDriver;
struct ConnectionOptions;
struct ShellMessage;
struct SurveyEvaluation;
struct ArchiveConnection;
struct ExportOptions;
struct EvaluationOptions;
class RuleSet;

// What a command gets to work with.
struct CliContext {
    QCommandLineParser& parser;
    QTextStream& out;
    QTextStream& err;
    qint32 language;
    bool errIsTerminal;
};

// Which connection options an action takes.
enum class CliConnection {
    None,
    Instrument,  // every connection option ([conn]); an instrument must be named
    Settings,    // the settings an interface configuration stores (config set)
};

// One form of a command ("update check", "config rename"); a command without forms has one with an empty
// name.
struct CliAction {
    const char* name;
    const char* arguments;  // its positional arguments in the usage line, e.g. "OLD NEW"
    const char* summary;    // one line for the help
    CliConnection connection = CliConnection::None;
    QStringList required = {};  // options it cannot do without
    QStringList without = {};   // options of its command it does not take; every other one it takes
};

// One command of the command line. To give a command a new option, add it to the command's option table
// (exportOptions(), updateOptions(), ...): the help, the usage line and the check for options the command
// does not take follow from that table; a form that must not take it names it in its `without`.
struct CliCommand {
    const char* name;
    const char* summary;
    QList<QCommandLineOption> options;
    QList<CliAction> actions;
    // The faults in the values of the command's own options, found before anything is opened.
    std::function<QStringList(const CliContext&, const CliAction&)> check;
    // Positional arguments after the command's name (its form first, where it has forms).
    std::function<int(CliContext&, const ConnectionOptions&, const QStringList&)> run;
};

// A message of the command line's own table in the context's language.
template <typename... Args>
QString cliText(const CliContext& c, int number, const Args&... args) {
    return FStr(cliTexts(), c.language, number, args...);
}
QString openStatusName(qint32 status);
QString firmwareErrorName(qint32 reason);
// A message of the shell on stderr: its title, a colon and its text.
void reportMessage(CliContext& c, const ShellMessage& message);
// The text of the message the shell shows for an outcome of opening, if any.
QString openMessage(const CliContext& c, qint32 status, qint32 firmwareError, const QString& detected,
                    const QString& minimum);
// Driver failures go to stderr as they happen.
void reportDriverErrors(CliContext& c, CDriver& driver);
// Hands the connection to the driver and opens it; a firmware found wrong comes back in `detected`.
// With `forFirmwareUpdate`, a boot loader left running by an earlier download is looked for as well.
qint32 openInstrument(CliContext& c, CDriver& driver, const ConnectionOptions& connection, QString& detected,
                      bool forFirmwareUpdate = false);
// Says on stderr why an opened instrument cannot be worked with.
void reportNotReady(CliContext& c, CDriver& driver, qint32 status, const QString& detected);
// Opens the instrument for a command that needs a working connection; says why on stderr when not.
bool openForWork(CliContext& c, CDriver& driver, const ConnectionOptions& connection);
// C-locale "%.7g".
QString number7(double v);
// Whether the command's output is JSON (--json).
bool jsonOutput(const CliContext& c);

// The commands, one function each, and their option tables.
int identifyCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> identifyOptions();
int recordsCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> recordsOptions();
int exportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> exportOptions();
QStringList exportFaults(const CliContext& c, const CliAction& action);
int configCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
int updateCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> updateOptions();
QStringList updateFaults(const CliContext& c, const CliAction& action);
int firmwareCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> firmwareOptions();
QStringList evaluateFaults(const CliContext& c, const CliAction& action);
int evaluateCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> evaluateOptions();
int reportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> reportOptions();
QStringList reportFaults(const CliContext& c, const CliAction& action);
int archiveCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> archiveOptions();
QStringList archiveFaults(const CliContext& c, const CliAction& action);
// The options each form of `archive` does not take.
QStringList archiveImportWithout();
QStringList archiveListWithout();
QStringList archiveExportWithout();
QStringList archiveEvaluateWithout();
// The archive --archive names, else the stored one, else the user's own; none with a fault when --archive is
// no connection text.
std::optional<ArchiveConnection> chosenArchive(const CliContext& c, QStringList* faults = nullptr);
// The export's files and formats from export's options (--output, --format, --gps, --force); the faults.
QStringList exportFileOptions(const CliContext& c, ExportOptions& options);
// The evaluation and its rule set from evaluate's options; the faults.
QStringList evaluationFromOptions(const CliContext& c, EvaluationOptions& options,
                                  std::optional<RuleSet>& rules);
// Reads the options evaluate and report share, then the instrument's database, and evaluates it.
int evaluateInstrument(CliContext& c, const ConnectionOptions& connection, const QStringList& args,
                       SurveyEvaluation& evaluation);
