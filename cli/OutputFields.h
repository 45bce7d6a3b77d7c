#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QTextStream>

// What a command reports, field by field: as "key: value" lines, or (--json) as one JSON object with the
// same keys and values. A yes/no field is a JSON boolean, a count a JSON number.
class OutputFields {
public:
    void add(const QString& key, const QJsonValue& value) { mFields.append({key, value}); }
    QJsonObject object() const;
    QString text() const;
    void print(QTextStream& out, bool json) const;

private:
    QList<QPair<QString, QJsonValue>> mFields;
};
