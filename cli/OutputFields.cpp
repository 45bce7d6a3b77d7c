/*
 * Renders the collected fields in the order they were added, either as "key: value" lines or as
 * one indented JSON object.
 */
#include "OutputFields.h"

#include <QJsonDocument>

QJsonObject OutputFields::object() const {
    QJsonObject object;
    // A repeated key keeps only its last value in the JSON object, while the text lists every
    // entry.
    for (const auto& [key, value] : mFields) object.insert(key, value);
    return object;
}

QString OutputFields::text() const {
    QString text;
    for (const auto& [key, value] : mFields) {
        QString shown;
        if (value.isBool())
            shown = value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
        else if (value.isDouble())
            shown = QString::number(value.toInteger());
        else
            shown = value.toString();
        text += key + QStringLiteral(": ") + shown + QLatin1Char('\n');
    }
    return text;
}

void OutputFields::print(QTextStream& out, bool json) const {
    if (json)
        out << QString::fromUtf8(QJsonDocument(object()).toJson(QJsonDocument::Indented));
    else
        out << text();
}
