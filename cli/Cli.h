#pragma once

#include <QStringList>
#include <QTextStream>

// Exit codes of the command line.
enum CliExit : int { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// Runs one command line (arguments without the program name); data goes to `out`, messages to `err`.
int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err);
