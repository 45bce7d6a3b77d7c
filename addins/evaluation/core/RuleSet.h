#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "MarkingRule.h"

// A set of performance classes from one source (a standard, a regulation, a contract), read from JSON.
//
//   {"id": "en1436", "name": "EN 1436 dry RL", "source": "...", "unit": "mcd·m⁻²·lx⁻¹",
//    "rules": [{"colour": "white", "surface": "asphalt", "permanence": "permanent", "quantity": "RL",
//               "minAgeDays": 0, "maxAgeDays": 30,
//               "classes": [{"name": "R2", "minimum": 100}, ...], "below": "R0",
//               "requiredClass": "R2" | "requiredMinimum": 100}, ...]}
//
// colour, surface, permanence, the age window, below and the requirement are optional.
struct RuleSetChoice {
    std::optional<MarkingColour> colour;
    std::optional<RoadSurface> surface;
    std::optional<Permanence> permanence;
    Quantity quantity = Quantity::RL;
    std::optional<int> ageDays;
};

class RuleSet {
public:
    QString id;  // the shipped set's short name ("en1436"); the file name for a user's file
    QString name;
    QString source;
    QString unit;
    QList<MarkingRule> rules;

    // The most specific rule for the marking: every given key must match, a rule's "any" matches all;
    // among several, the one with most keys named wins (the first in the file on a tie).
    const MarkingRule* find(const RuleSetChoice& choice) const;
    // The quantity of the set's first rule: what a set is about when nobody says otherwise.
    Quantity mainQuantity() const;

    // Reads a rule set; on failure `error` names what is wrong in a way that needs no translation: the
    // JSON parser's words, or the path of the faulty member ("rules[2].classes[0].minimum").
    static std::optional<RuleSet> fromJson(const QByteArray& json, QString* error);
    // The sets shipped with the program: "en1436", "en1436-qd", "us-minimum".
    static QStringList shippedIds();
    static std::optional<RuleSet> shipped(const QString& id);
};
