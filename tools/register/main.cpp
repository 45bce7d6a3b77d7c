// Writes what an installer writes into the machine's settings: the shipped modules under "Modules" and
// the update addresses. Used by `cmake --install` and by the build tree.
//
//   lumora-register [--module SUBKEY TYPE CLASS]... [--value KEY NAME TEXT]...
//
// KEY is relative to the product's key ("-" for the key itself). The settings folder is the one the
// store uses (LUMORA_SETTINGS_DIR when set).

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "CRegistry.h"

namespace {

constexpr auto kBasePath = "Software\\Tessaly GmbH\\Lumora";

int usage() {
    std::fputs("usage: lumora-register [--module SUBKEY TYPE CLASS]... [--value KEY NAME TEXT]...\n", stderr);
    return 2;
}

bool saved(CRegistry& registry, bool done) {
    if (done) return true;
    std::fprintf(stderr, "lumora-register: %s\n", qPrintable(registry.LastError()));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    CRegistry registry;
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    registry.setBasePath(QString::fromLatin1(kBasePath));
    // All of it lands at once, or nothing does.
    if (!registry.BeginTransaction(true)) return saved(registry, false) ? 0 : 1;
    for (qsizetype i = 0; i < args.size();) {
        const QString& option = args[i];
        if (option == QLatin1String("--module") && i + 3 < args.size()) {
            bool number = false;
            const qint32 type = args[i + 2].toInt(&number);
            if (!number) return usage();
            const QString key = QStringLiteral("Modules\\") + args[i + 1];
            registry.SaveLong(key, QStringLiteral("Type"), type);
            registry.SaveString(key, QStringLiteral("ClassName"), args[i + 3]);
            i += 4;
        } else if (option == QLatin1String("--value") && i + 3 < args.size()) {
            const QString key = args[i + 1] == QLatin1String("-") ? QString() : args[i + 1];
            registry.SaveString(key, args[i + 2], args[i + 3]);
            i += 4;
        } else {
            registry.RollbackTransaction();
            return usage();
        }
    }
    return saved(registry, registry.CommitTransaction()) ? 0 : 1;
}
