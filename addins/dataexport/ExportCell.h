#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One field of a record line: the text the text file shows, and the number a workbook stores in its
// place when the field is one. The number is decided with the field instead of being read back from a
// text in regional format, so a workbook holds the same cells whatever the regional settings.
struct ExportCell {
    QString text;
    std::optional<double> number;
};

using ExportRow = QList<ExportCell>;

inline QStringList cellTexts(const ExportRow& row) {
    QStringList texts;
    texts.reserve(row.size());
    for (const ExportCell& cell : row) texts << cell.text;
    return texts;
}
