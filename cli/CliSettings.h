#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// The settings the command line takes from the shell and the installation, and the language it speaks.
namespace CliSettings {

// The codes --language takes, in the order of the language bases.
const QStringList& codes();
// The language base of a code of codes(), capitals ignored; none for any other text.
std::optional<qint32> fromCode(const QString& code);
// The language asked for with --language (already checked), else the one the shell stores for the user
// (its "Language" text, empty when none is stored), else the system's when it is one of ours, else English.
qint32 choose(const QString& asked, const QString& stored, const QLocale& system);

// The shell's "Language" value of the current user; empty when none is stored.
QString storedLanguage();
// The update service's address the installation stores for the firmware update ("LiveUpdateURL");
// empty when none is stored.
QString storedUpdateAddress();
// The measurement archive's connection text the user stored ("ArchiveConnection"); empty when none is stored.
QString storedArchiveConnection();

}  // namespace CliSettings
