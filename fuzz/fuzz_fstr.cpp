// Message formatting with escapes and placeholders: the message, then its arguments, separated by NUL bytes.

#include <cstddef>
#include <cstdint>

#include "FStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QChar(0));
    static const TextTable table = [] {
        TextTable t;
        t.addLanguage(10000, {{1, "Line \\d065[1]\\n[2]\\h4"}});
        return t;
    }();
    const QStringList args = parts.mid(1, 9);
    FStrList(table, 10000, parts.first(), args);
    // A number names a text of the table; the first argument doubles as one.
    bool isNumber = false;
    const int number = args.value(0).toInt(&isNumber);
    if (isNumber) FStrList(table, 10000, number, args);
    return 0;
}
