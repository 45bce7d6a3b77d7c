#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "TextTable.h"

// Builds a finished message from a text number (looked up as language base + number) or a literal
// string: expands \n, \t, \dNNN and \hHH, then fills "[1]", "[2]", ... with the arguments in turn.
// Never throws; a failure comes back as "[FStr Error <number>: <description>]".
QString FStrList(const TextTable& table, int languageBase, const QVariant& message, const QStringList& args);

// The string form of one argument.
inline QString fstrArg(const QString& s) { return s; }
inline QString fstrArg(const char* s) { return QString::fromUtf8(s); }
template <typename T>
QString fstrArg(const T& v) {
    return QVariant::fromValue(v).toString();
}

template <typename... Args>
QString FStr(const TextTable& table, int languageBase, const QVariant& message, const Args&... args) {
    return FStrList(table, languageBase, message, QStringList{fstrArg(args)...});
}
