/*
 * Maps a short version text to a model name, firmware status and minimum firmware. It walks a
 * fixed table in order and returns the result of the first row whose rule matches. Rows go from
 * narrow to broad: family with model number or two-character code, then whole families, then beta
 * prefixes, and last a row that matches anything, so every text gets a result.
 */
#include "ModelTable.h"

#include <iterator>

namespace {

enum class Rule { FamilyAndNumber, FamilyAndCode, Family, BetaPrefix, Anything };

struct Row {
    Rule rule;
    const char* family;  // first three characters, compared upper-cased
    int number;          // characters 5 to 8
    const char* key;     // characters 5 to 6, or the six-character beta prefix
    ModelMatch result;
};

using C = ModelMatch::Check;
const QString kUnknown = QStringLiteral("?????");

// Order decides the outcome: a family row placed before a number row would hide it, and the
// Anything row must stay last.
const Row kModels[] = {
    {Rule::FamilyAndNumber,
     "HRV",
     2100,
     nullptr,
     {QStringLiteral("HRV 2100+"), FW_OK, QStringLiteral("0.24"), C::MinimumVersion}},
    {Rule::FamilyAndCode,
     "HRV",
     0,
     "F1",
     {QStringLiteral("HRV 2100+"), FW_OK, QStringLiteral("0.24"), C::MinimumVersion}},
    {Rule::FamilyAndNumber,
     "HRV",
     2600,
     nullptr,
     {QStringLiteral("HRV 2600"), FW_OK, QStringLiteral("2.03"), C::MinimumVersion}},
    {Rule::Family, "HRV", 0, nullptr, {kUnknown, FW_NONE, QString(), C::Unknown}},
    {Rule::Family,
     "HPV",
     0,
     nullptr,
     {QStringLiteral("HPV 2630"), FW_OK, QStringLiteral("2.19"), C::MinimumVersion}},
    {Rule::BetaPrefix,
     nullptr,
     0,
     "2100_\xc3\x9f",
     {QStringLiteral("HRV 2100+"), FW_BETA, QStringLiteral("2.03"), C::Beta}},
    {Rule::BetaPrefix,
     nullptr,
     0,
     "2600_\xc3\x9f",
     {QStringLiteral("HRV 2600"), FW_BETA, QStringLiteral("2.03"), C::Beta}},
    {Rule::BetaPrefix,
     nullptr,
     0,
     "2630_\xc3\x9f",
     {QStringLiteral("HPV 2630"), FW_BETA, QStringLiteral("2.19"), C::Beta}},
    {Rule::Anything, nullptr, 0, nullptr, {kUnknown, FW_NONE, QString(), C::Unknown}},
};

bool matches(const Row& row, const QString& s) {
    // Rows without a family never pass this test; only the text is upper-cased, so the table's
    // families must be written in capitals.
    const bool family = row.family && s.left(3).toUpper() == QLatin1String(row.family);
    switch (row.rule) {
        case Rule::FamilyAndNumber:
            return family && modelNumber(s) == row.number;
        case Rule::FamilyAndCode:
            return family && s.mid(4, 2) == QLatin1String(row.key);
        case Rule::Family:
            return family;
        case Rule::BetaPrefix:
            // Beta rows ignore the family and compare the first six characters, case-sensitively,
            // with the key read as UTF-8.
            return s.left(6) == QString::fromUtf8(row.key);
        case Rule::Anything:
            return true;
    }
    return false;
}

}  // namespace

// Example: "XYZ 12A4" gives "12A4" as characters 5 to 8, the digits stop at A, and the result is
// 12; a text shorter than five characters gives 0.
int modelNumber(const QString& shortVersion) {
    int value = 0;
    for (QChar c : shortVersion.mid(4, 4)) {
        if (c.unicode() < '0' || c.unicode() > '9') break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Asks the table about the text "HPV", which reaches that family's row, so this name always
// follows the table.
bool isHpvDevice(const QString& deviceName) {
    return deviceName == matchModel(QStringLiteral("HPV")).deviceName;
}

ModelMatch matchModel(const QString& shortVersion) {
    for (const Row& row : kModels)
        if (matches(row, shortVersion)) return row.result;
    return std::prev(std::end(kModels))->result;
}
