/*
 * Translates window captions written as "[nnn]". LocalizeForm walks the window and all its
 * descendants, and for each control of a wanted kind it rewrites that kind's caption property
 * through localizedCaption, which looks the number up with FStr.
 */
#include "LocalizeForm.h"

#include <QStringList>

#include "FStr.h"

namespace {

struct Kind {
    const char* name;
    const char* qtClass;
    const char* captionProperty;
};

constexpr Kind kKinds[] = {
    {"Label", "QLabel", "text"},
    {"CheckBox", "QCheckBox", "text"},
    {"CommandButton", "QPushButton", "text"},
    {"OptionButton", "QRadioButton", "text"},
    {"Frame", "QGroupBox", "title"},
};

void translateProperty(QObject* object, const char* property, const TextTable& table, int languageBase) {
    const QVariant caption = object->property(property);
    if (!caption.isValid()) return;
    const QString translated = localizedCaption(caption.toString(), table, languageBase);
    // A property is written back only when the text changed, so captions that are not text numbers
    // stay untouched.
    if (translated != caption.toString()) object->setProperty(property, translated);
}

}  // namespace

QString localizedCaption(const QString& caption, const TextTable& table, int languageBase) {
    // Exactly five characters in brackets: "[123]" qualifies, while "[12]" and "[1234]" come back
    // unchanged.
    if (caption.size() != 5 || !caption.startsWith(QLatin1Char('[')) || !caption.endsWith(QLatin1Char(']')))
        return caption;
    bool ok = false;
    const int number = caption.mid(1, 3).toInt(&ok);
    if (!ok) return caption;
    return FStr(table, languageBase, number);
}

void LocalizeForm(QObject* window, const TextTable& table, int languageBase, const QString& kinds) {
    if (!window) return;
    translateProperty(window, "windowTitle", table, languageBase);
    const QStringList wanted = kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const auto children = window->findChildren<QObject*>();
    for (QObject* child : children) {
        for (const Kind& kind : kKinds) {
            // The first matching kind wins, so each child gets at most one property translated.
            if (wanted.contains(QLatin1String(kind.name)) && child->inherits(kind.qtClass)) {
                translateProperty(child, kind.captionProperty, table, languageBase);
                break;
            }
        }
    }
}
