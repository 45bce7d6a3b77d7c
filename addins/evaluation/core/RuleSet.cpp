/*
 * Parses rule sets from JSON and picks the rule that fits a marking. fromJson walks the document
 * with one Reader, whose error keeps the path of the first faulty member. readRule builds one
 * MarkingRule per entry, and the rule loop stops as soon as an error is set. find drops every rule
 * whose quantity, named keys or age window contradict the choice, and keeps the one naming the
 * most keys. shipped loads built-in sets from Qt resources through the same parser.
 */
#include "RuleSet.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

// The path of the first faulty member; parsing stops there.
struct Reader {
    QString error;

    // Only the first path is kept, because readRule goes on reading a rule's other members after
    // one of them fails.
    bool fail(const QString& path) {
        if (error.isEmpty()) error = path;
        return false;
    }

    // The value must be a string with non-blank content, and it is returned untrimmed. An optional
    // key may be absent, but once present it is held to the same test: "below": "  " fails at
    // path.below.
    std::optional<QString> text(const QJsonObject& o, const char* key, const QString& path, bool required) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() && !required) return std::nullopt;
        if (!v.isString() || v.toString().trimmed().isEmpty()) {
            fail(path + QLatin1Char('.') + QLatin1String(key));
            return std::nullopt;
        }
        return v.toString();
    }

    // Numbers here are always optional, and callers that need one check for none themselves. A
    // negative, non-finite or non-number value fails, for example "minimum": -5 or "minimum":
    // "100".
    std::optional<double> number(const QJsonObject& o, const char* key, const QString& path) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return std::nullopt;
        if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < 0) {
            fail(path + QLatin1Char('.') + QLatin1String(key));
            return std::nullopt;
        }
        return v.toDouble();
    }

    // A missing key or the exact text "any" leaves the key unconstrained. Any other value must be
    // a known name; a non-string value becomes an empty string and fails.
    template <typename E>
    std::optional<E> named(const QJsonObject& o, const char* key, const QString& path,
                           std::optional<E> (*from)(const QString&)) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.toString() == QLatin1String("any")) return std::nullopt;
        const std::optional<E> e = from(v.toString());
        if (!e) fail(path + QLatin1Char('.') + QLatin1String(key));
        return e;
    }
};

std::optional<MarkingRule> readRule(Reader& r, const QJsonValue& value, const QString& path) {
    if (!value.isObject()) {
        r.fail(path);
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    MarkingRule rule;
    rule.colour = r.named(o, "colour", path, colourFromName);
    rule.surface = r.named(o, "surface", path, surfaceFromName);
    rule.permanence = r.named(o, "permanence", path, permanenceFromName);
    const std::optional<Quantity> quantity = r.named(o, "quantity", path, quantityFromName);
    // named gives none both for a missing key and for "any", so quantity is required and may not
    // be "any".
    if (!quantity) r.fail(path + QStringLiteral(".quantity"));
    rule.quantity = quantity.value_or(Quantity::RL);
    // Ages in days; anything beyond a few centuries is a mistake, and would not fit the number it is kept in.
    for (auto [key, age] :
         {std::pair{"minAgeDays", &rule.minAgeDays}, std::pair{"maxAgeDays", &rule.maxAgeDays}}) {
        const std::optional<double> days = r.number(o, key, path);
        if (days && *days > 100000) r.fail(path + QLatin1Char('.') + QLatin1String(key));
        // Example: 30.7 is stored as 30 by truncation; 100001 fails and leaves the age unset.
        if (days && *days <= 100000) *age = static_cast<int>(*days);
    }
    const QJsonValue classes = o.value(QStringLiteral("classes"));
    // A missing classes member is allowed because requiredMinimum may stand in for it. A non-array
    // value fails, and toArray then gives an empty list.
    if (!classes.isUndefined() && !classes.isArray()) r.fail(path + QStringLiteral(".classes"));
    const QJsonArray list = classes.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = path + QStringLiteral(".classes[%1]").arg(i);
        const QJsonObject c = list.at(i).toObject();
        const std::optional<QString> name = r.text(c, "name", where, true);
        const std::optional<double> minimum = r.number(c, "minimum", where);
        if (!minimum) r.fail(where + QStringLiteral(".minimum"));
        if (name && minimum) rule.classes.append({*name, *minimum});
    }
    // The stable sort gives the ascending minimums that achievedClass and limit rely on, and keeps
    // the file's order among equal minimums.
    std::stable_sort(
        rule.classes.begin(), rule.classes.end(),
        [](const PerformanceClass& a, const PerformanceClass& b) { return a.minimum < b.minimum; });
    rule.belowClasses = r.text(o, "below", path, false).value_or(QString());
    rule.requiredClass = r.text(o, "requiredClass", path, false);
    rule.requiredMinimum = r.number(o, "requiredMinimum", path);
    // Checked against the sorted classes by exact name.
    if (rule.requiredClass &&
        std::none_of(rule.classes.begin(), rule.classes.end(),
                     [&](const PerformanceClass& c) { return c.name == *rule.requiredClass; }))
        r.fail(path + QStringLiteral(".requiredClass"));
    // Without classes or a requirement a rule could decide nothing.
    if (rule.classes.isEmpty() && !rule.requiredMinimum) r.fail(path + QStringLiteral(".classes"));
    if (!r.error.isEmpty()) return std::nullopt;
    return rule;
}

// Scores how specific a rule is: one point each for colour, surface and permanence, and one for an
// age window whatever its bounds. Quantity earns nothing because every candidate already matches
// it.
int namedKeys(const MarkingRule& rule) {
    return int(rule.colour.has_value()) + int(rule.surface.has_value()) + int(rule.permanence.has_value()) +
           int(rule.minAgeDays.has_value() || rule.maxAgeDays.has_value());
}

}  // namespace

const MarkingRule* RuleSet::find(const RuleSetChoice& choice) const {
    const MarkingRule* best = nullptr;
    for (const MarkingRule& rule : rules) {
        if (rule.quantity != choice.quantity) continue;
        if (rule.colour && rule.colour != choice.colour) continue;
        if (rule.surface && rule.surface != choice.surface) continue;
        if (rule.permanence && rule.permanence != choice.permanence) continue;
        // A rule with an age window never matches a choice without an age. The bounds are
        // inclusive, so a window from 0 to 30 accepts ages 0 through 30.
        if (rule.minAgeDays || rule.maxAgeDays) {
            if (!choice.ageDays) continue;
            if (rule.minAgeDays && *choice.ageDays < *rule.minAgeDays) continue;
            if (rule.maxAgeDays && *choice.ageDays > *rule.maxAgeDays) continue;
        }
        // Strictly greater keeps the earlier rule on a tie. Example: a rule naming only colour
        // scores 1 and loses to a later rule naming colour and surface, which scores 2.
        if (!best || namedKeys(rule) > namedKeys(*best)) best = &rule;
    }
    return best;
}

Quantity RuleSet::mainQuantity() const { return rules.isEmpty() ? Quantity::RL : rules.front().quantity; }

std::optional<RuleSet> RuleSet::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = parseError.errorString() + QStringLiteral(" (%1)").arg(parseError.offset);
        return std::nullopt;
    }
    Reader r;
    RuleSet set;
    // A non-object document fails at "/". Its object() is then empty, so name and source fail too,
    // but "/" stays the reported path.
    if (!document.isObject()) r.fail(QStringLiteral("/"));
    const QJsonObject o = document.object();
    // Top-level paths are built from an empty path, so they start with a dot, and the dot is
    // stripped when the error is reported.
    set.id = r.text(o, "id", QString(), false).value_or(QString());
    set.name = r.text(o, "name", QString(), true).value_or(QString());
    set.source = r.text(o, "source", QString(), true).value_or(QString());
    set.unit = r.text(o, "unit", QString(), false).value_or(QString());
    const QJsonValue rules = o.value(QStringLiteral("rules"));
    if (!rules.isArray() || rules.toArray().isEmpty()) r.fail(QStringLiteral(".rules"));
    const QJsonArray list = rules.toArray();
    // Stops at the first faulty rule, so the error names a single member.
    for (qsizetype i = 0; i < list.size() && r.error.isEmpty(); ++i) {
        if (auto rule = readRule(r, list.at(i), QStringLiteral("rules[%1]").arg(i))) set.rules.append(*rule);
    }
    if (!r.error.isEmpty()) {
        // Paths of top-level members read ".name"; without the dot they read as the member's name.
        if (error) *error = r.error.startsWith(QLatin1Char('.')) ? r.error.mid(1) : r.error;
        return std::nullopt;
    }
    return set;
}

QStringList RuleSet::shippedIds() {
    return {QStringLiteral("en1436"), QStringLiteral("en1436-qd"), QStringLiteral("us-minimum")};
}

std::optional<RuleSet> RuleSet::shipped(const QString& id) {
    // Only listed ids are turned into resource paths.
    if (!shippedIds().contains(id)) return std::nullopt;
    QFile file(QStringLiteral(":/rules/%1.json").arg(id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromJson(file.readAll(), nullptr);
}
