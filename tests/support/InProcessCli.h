#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "Cli.h"

// The command line run inside the test process, its output captured.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

inline CliRun runLumora(const QStringList& arguments) {
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runCli(arguments, out, err);
    out.flush();
    err.flush();
    return run;
}
