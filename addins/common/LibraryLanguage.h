#pragma once

#include <QString>
#include <QtGlobal>

// The language an add-in shows its texts in, and the folder its library was loaded from. Each plugin links
// its own copy, so each add-in keeps its own language and finds its own file.
class LibraryLanguage {
public:
    static void set(qint32 languageBase);
    static qint32 current();
    // The folder of the library (or program) this code was linked into; empty when it cannot be told.
    static QString folder();
};
