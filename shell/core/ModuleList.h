#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CInstalledModules;
class ClassFactory;

// What the main window's module list shows after a fill: one entry per add-in that could be created,
// and one message per add-in that could not. Text numbers only; the window words them.
class ModuleList {
public:
    struct Entry {
        qint32 ID = 0;
        QString Caption;
        // The image list's key for the icon: an icon already held under that key stays in use.
        QString ImageKey;
        QByteArray Icon;
    };
    struct Message {
        qint32 Text = 0;
        qint32 Title = 0;
        QStringList Arguments;
        bool operator==(const Message&) const = default;
    };

    // Message 408 when the registry list could not be read; the list is then empty.
    static ModuleList Fill(CInstalledModules& modules, ClassFactory& factory, qint32 language);

    QList<Entry> Entries;
    QList<Message> Messages;
};
