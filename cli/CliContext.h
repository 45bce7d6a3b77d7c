#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class CDriver;
struct ConnectionOptions;
struct ShellMessage;
struct SurveyEvaluation;

// What a command gets to work with.
struct CliContext {
    QCommandLineParser& parser;
    QTextStream& out;
    QTextStream& err;
    qint32 language;
    bool errIsTerminal;
};

// One command of the command line. Its options are registered with every other command's, since the
// parser reads them all before it knows the command.
struct CliCommand {
    const char* name;
    const char* usage;  // what follows the name in the help, e.g. "[conn]" or "info FILE"
    const char* summary;
    bool needsConnection;
    QList<QCommandLineOption> options;
    // Positional arguments after the command's name.
    std::function<int(CliContext&, const ConnectionOptions&, const QStringList&)> run;
};

// A message from the command line's table, with the shell's line breaks made plain for a terminal.
QString cliMessage(const CliContext& c, int number, const QString& a1 = {}, const QString& a2 = {});
QString openStatusName(qint32 status);
QString firmwareErrorName(qint32 reason);
// A message of the shell on stderr: its title, a colon and its text.
void reportMessage(CliContext& c, const ShellMessage& message);
// The text of the message the shell shows for an outcome of opening, if any.
QString openMessage(const CliContext& c, qint32 status, qint32 firmwareError, const QString& detected,
                    const QString& minimum);
// Driver failures go to stderr as they happen.
void reportDriverErrors(CDriver& driver, QTextStream& err);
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

// The commands, one function each.
int identifyCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
int recordsCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
int exportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> exportOptions();
int configCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
int updateCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> updateOptions();
int firmwareCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> firmwareOptions();
int evaluateCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> evaluateOptions();
int reportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args);
QList<QCommandLineOption> reportOptions();
// Reads the options evaluate and report share, then the instrument's database, and evaluates it.
int evaluateInstrument(CliContext& c, const ConnectionOptions& connection, const QStringList& args,
                       SurveyEvaluation& evaluation);
