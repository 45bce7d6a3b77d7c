// Writes numbered values through the settings store as fast as it can, for the test of concurrent
// processes: registry-writer PREFIX COUNT (the settings folder comes from LUMORA_SETTINGS_DIR). A count
// of 0 only rewrites the common value.

#include <QCoreApplication>
#include <QStringList>

#include "CRegistry.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) return 2;
    const QString prefix = args[1];
    const int count = args[2].toInt();
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        CRegistry registry;
        registry.setBasePath(QStringLiteral("Software\\Tessaly GmbH\\Lumora"));
        qint32 result = 0;
        if (!registry.SaveLong(QStringLiteral("Shared"), prefix + QString::number(i), i, &result) ||
            result != (RES_KEY_ACCESS_SUCCESS | RES_KEY_READ_WRITE_SUCCESS))
            ++failures;
        // Every writer also rewrites one common value, so the writers really touch the same key.
        if (!registry.SaveString(QStringLiteral("Shared"), QStringLiteral("Last"), prefix)) ++failures;
    }
    if (count == 0) {
        CRegistry registry;
        registry.setBasePath(QStringLiteral("Software\\Tessaly GmbH\\Lumora"));
        if (!registry.SaveString(QStringLiteral("Shared"), QStringLiteral("Last"), prefix)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
