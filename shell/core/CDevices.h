#pragma once

#include <QString>
#include <QStringList>
#include <list>

#include "CDevice.h"

// The interface configurations, in order, kept per user under "DeviceConfig", one key per name.
class CDevices {
public:
    // Why a name cannot name a configuration.
    enum NameCheck { NAME_OK, NAME_EMPTY, NAME_SEPARATOR, NAME_TOO_LONG, NAME_IN_USE };

    qint32 Count() const { return static_cast<qint32>(mDevices.size()); }
    std::list<CDevice>::iterator begin() { return mDevices.begin(); }
    std::list<CDevice>::iterator end() { return mDevices.end(); }
    std::list<CDevice>::const_iterator begin() const { return mDevices.begin(); }
    std::list<CDevice>::const_iterator end() const { return mDevices.end(); }

    // A new, empty record at the end; it stays where it is until removed.
    CDevice& Add();
    // Removes the first record with this ID, if any.
    void Remove(qint32 id);
    void Clear() { mDevices.clear(); }
    // The first record with this ID, or none.
    CDevice* Devices(qint32 id);
    // The record of this name, capitals ignored as in the registry, or none.
    CDevice* FindByName(const QString& name);

    // A name is a registry key name: not empty, no "\" or "/", at most 255 characters, and not the
    // name of another record (`self` is the record being named), capitals ignored.
    NameCheck CheckName(const QString& name, const CDevice* self = nullptr) const;
    static QString NameCheckText(NameCheck check);

    // Replaces the list by the stored configurations, numbered from 0 in the registry's order. Writes
    // nothing: a missing value gets its default in the record only, so a store that cannot be written
    // loads the same. A stored name that breaks the name rules is left out and named in Warnings().
    // False, with ErrorText(), when the stored configurations cannot be read.
    bool Load();
    // Stores what the list changed since it was loaded (or last saved): new and changed configurations
    // are written, removed ones and the old names of renamed ones deleted. It is one transaction on
    // the configurations as they are stored at that moment, so a configuration another program saved
    // meanwhile stays, and a failure stores nothing. A list with a name that breaks the name rules is
    // not saved at all (false), since it would overwrite or misplace another configuration; false,
    // with ErrorText(), when the configurations could not be stored.
    bool Save();

    // What the last Load left out, one text each.
    QStringList Warnings() const { return mWarnings; }
    // Why the last Load or Save failed, for the operator; empty after success.
    QString ErrorText() const { return mError; }

private:
    std::list<CDevice> mDevices;
    // The records as last loaded or saved, to tell what the list changed.
    std::list<CDevice> mStored;
    QStringList mWarnings;
    QString mError;
};
