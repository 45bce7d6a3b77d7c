#pragma once

#include <QString>
#include <QtGlobal>

namespace LumoraFirmwareUpdate {

// The language base every text of the add-in is shown in; German until an add-in object sets another.
void setLibraryLanguage(qint32 languageBase);
qint32 libraryLanguage();
// A text of the add-in's table in that language, escapes expanded.
QString addInText(int number);
// The folder the add-in's library lies in.
QString libraryFolder();

}  // namespace LumoraFirmwareUpdate
