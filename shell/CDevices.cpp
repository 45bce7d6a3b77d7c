/*
 * Keeps the serial device configurations in memory and stores them in the current user's registry
 * under the base path plus "DeviceConfig", one sub-key per configuration, named by its display
 * name. Load replaces the list with the stored sub-keys and numbers their IDs from 0 in the order
 * the sub-keys come. Save refuses any invalid name, then deletes every stored key and writes the
 * whole list again. Lookups go by ID or by name ignoring case.
 */
#include "CDevices.h"

#include <QStringList>
#include <limits>

#include "CAppConfig.h"
#include "CRegistry.h"

namespace {

// A write counts as done only when its result is exactly these two success flags together.
constexpr qint32 kDone = RES_KEY_ACCESS_SUCCESS | RES_KEY_READ_WRITE_SUCCESS;

CRegistry deviceConfigKey() {
    CRegistry registry;
    registry.setAutoCreateKey(true);
    registry.setRootKey(HKEY_CURRENT_USER);
    registry.setBasePath(CAppConfig::GetBasePath() + QStringLiteral("\\DeviceConfig"));
    return registry;
}

// A stored number that does not fit its field gets the field's default.
template <typename Field>
Field loadField(CRegistry& registry, const QString& key, const char* name, Field fallback) {
    // Example: a stored Port of 300 exceeds quint8's 255, and so does -1 fall below 0; both give
    // the fallback 1.
    const qint32 value = registry.LoadLong(key, QLatin1String(name), fallback);
    if (value < std::numeric_limits<Field>::min() || value > std::numeric_limits<Field>::max())
        return fallback;
    return static_cast<Field>(value);
}

// Sub-keys first: a key with sub-keys cannot be deleted.
bool deleteTree(CRegistry& registry, const QString& key) {
    QStringList children;
    // When the sub-keys cannot be listed, the key itself is still deleted.
    if (registry.GetSubKeys(key, children)) {
        for (const QString& child : children) deleteTree(registry, key + QLatin1Char('\\') + child);
    }
    return registry.DeleteKey(key);
}

}  // namespace

CDevice& CDevices::Add() { return mDevices.emplace_back(); }

// Only the first record with this ID goes; an unknown ID changes nothing.
void CDevices::Remove(qint32 id) {
    for (auto it = mDevices.begin(); it != mDevices.end(); ++it) {
        if (it->ID == id) {
            mDevices.erase(it);
            return;
        }
    }
}

CDevice* CDevices::Devices(qint32 id) {
    for (CDevice& device : mDevices) {
        if (device.ID == id) return &device;
    }
    return nullptr;
}

CDevice* CDevices::FindByName(const QString& name) {
    for (CDevice& device : mDevices) {
        if (device.DisplayName.compare(name, Qt::CaseInsensitive) == 0) return &device;
    }
    return nullptr;
}

// `self` is left out of the duplicate test, so a record does not clash with its own name. The
// checks run in order and the first failure wins: a 300-character name containing "/" gives
// NAME_SEPARATOR.
CDevices::NameCheck CDevices::CheckName(const QString& name, const CDevice* self) const {
    if (name.isEmpty()) return NAME_EMPTY;
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) return NAME_SEPARATOR;
    // The length counts UTF-16 code units.
    if (name.size() > 255) return NAME_TOO_LONG;
    for (const CDevice& device : mDevices) {
        if (&device != self && device.DisplayName.compare(name, Qt::CaseInsensitive) == 0) return NAME_IN_USE;
    }
    return NAME_OK;
}

QString CDevices::NameCheckText(NameCheck check) {
    switch (check) {
        case NAME_OK:
            return {};
        case NAME_EMPTY:
            return QStringLiteral("a configuration needs a name");
        case NAME_SEPARATOR:
            return QStringLiteral("a configuration name cannot contain \"\\\" or \"/\"");
        case NAME_TOO_LONG:
            return QStringLiteral("a configuration name has at most 255 characters");
        case NAME_IN_USE:
            return QStringLiteral("another configuration has this name");
    }
    return {};
}

bool CDevices::Load() {
    // The list is emptied first, so a registry without configurations leaves it empty.
    Clear();
    CRegistry registry = deviceConfigKey();
    QStringList names;
    // Unreadable sub-keys count as no configurations, not as a failure.
    if (!registry.GetSubKeys({}, names)) return true;
    qint32 id = 0;
    for (const QString& name : names) {
        CDevice& device = Add();
        // IDs are given afresh on each load and follow the order of the sub-keys.
        device.ID = id++;
        device.DisplayName = name;
        device.Port = loadField<quint8>(registry, name, "Port", 1);
        device.Baud = registry.LoadLong(name, QStringLiteral("Baud"), 19200);
        device.Parity = loadField<quint8>(registry, name, "Parity", 0);
        device.DataBits = loadField<quint8>(registry, name, "DataBits", 8);
        // Stop bits are stored as a whole number, so 1.5 saved as 2 comes back as 2.0.
        device.StopBits = static_cast<float>(registry.LoadLong(name, QStringLiteral("StopBits"), 1));
        device.Protocol = loadField<quint8>(registry, name, "Protocol", 0);
        device.Termination = loadField<qint16>(registry, name, "Termination", 13);
        device.ReadTimeout = registry.LoadLong(name, QStringLiteral("ReadTimeout"), 5000);
        device.PortName = registry.LoadString(name, QStringLiteral("PortName"), {});
    }
    return true;
}

bool CDevices::Save() {
    for (const CDevice& device : mDevices) {
        // Any bad name stops the save before the registry is touched.
        if (CheckName(device.DisplayName, &device) != NAME_OK) return false;
    }
    CRegistry registry = deviceConfigKey();
    bool ok = true;
    // Every old key goes first, so a renamed configuration leaves nothing under its old name.
    QStringList names;
    if (registry.GetSubKeys({}, names)) {
        // deleteTree runs before `&& ok`, so every old key is tried even after a failure.
        for (const QString& name : names) ok = deleteTree(registry, name) && ok;
    }
    for (const CDevice& device : mDevices) {
        const QString& key = device.DisplayName;
        auto saveLong = [&](const char* name, qint32 value) {
            qint32 result = 0;
            registry.SaveLong(key, QLatin1String(name), value, &result);
            // Every value is still written after a failure; `ok` only records that one happened.
            ok = ok && result == kDone;
        };
        saveLong("Port", device.Port);
        saveLong("Baud", device.Baud);
        saveLong("Parity", device.Parity);
        saveLong("DataBits", device.DataBits);
        saveLong("StopBits", device.WholeStopBits());
        saveLong("Protocol", device.Protocol);
        saveLong("Termination", device.Termination);
        saveLong("ReadTimeout", device.ReadTimeout);
        qint32 result = 0;
        registry.SaveString(key, QStringLiteral("PortName"), device.PortName, &result);
        ok = ok && result == kDone;
    }
    return ok;
}
