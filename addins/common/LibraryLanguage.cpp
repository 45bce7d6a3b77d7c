/*
 * Keeps the language in a variable local to this file, so every object in the library that links
 * it shares one value, which starts as German until it is set. folder() finds the library's own
 * file from the address of its own code.
 */
#include "LibraryLanguage.h"

#include <QFileInfo>

#include "Language.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
qint32 gLanguage = LNG_GERMAN;
}  // namespace

void LibraryLanguage::set(qint32 languageBase) { gLanguage = languageBase; }

qint32 LibraryLanguage::current() { return gLanguage; }

QString LibraryLanguage::folder() {
    // The address of this very function names the file it was loaded from.
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    // The handle is taken without adding a reference, so nothing needs to be released.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&LibraryLanguage::folder), &module))
        return {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // absolutePath drops the file name and leaves the folder.
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    Dl_info info{};
    // A failed lookup or a missing file name gives an empty folder.
    if (!dladdr(reinterpret_cast<void*>(&LibraryLanguage::folder), &info) || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
}
