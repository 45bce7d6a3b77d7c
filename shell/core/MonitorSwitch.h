#pragma once

#include <QStringList>

// Whether the shell's command line (the arguments after the program's name) asks for the
// communication monitor: "/monitor" anywhere in it, capitals ignored.
bool MonitorSwitch(const QStringList& arguments);
