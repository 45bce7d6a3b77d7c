// Imports fixture records into an archive, for the test of two imports at once: URL FIRST COUNT.
#include <QCoreApplication>
#include <cstdio>

#include "Archive.h"
#include "ArchiveFixture.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    const auto connection = ArchiveConnection::parse(args[1]);
    if (!connection) return 2;
    Archive archive(*connection);
    if (!archive.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(archive.lastError()));
        return 1;
    }
    const ArchiveImportResult result = archive.import(archiveFixture(args[2].toInt(), args[3].toInt()));
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    return 0;
}
