/*
 * Converts the loader's pipe-separated filter into a Qt name filter; the dialog interface is
 * abstract, so only its destructor and this static helper live here.
 */
#include "FirmwareFileDialog.h"

#include <QStringList>

FirmwareFileDialog::~FirmwareFileDialog() = default;

QString FirmwareFileDialog::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two at a time, so a trailing description without patterns is dropped:
    // "A|*.a|B" gives "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Qt reads the patterns from the description's last parentheses, which may already name them.
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (description.endsWith(QLatin1Char(')')) && open >= 0)
            description = description.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QLatin1String(";;"));
}
