/*
 * Keeps the per-user interface configurations and their registry copy. Load reads every valid key
 * into the list and keeps a snapshot in mStored. Save compares the list with that snapshot by ID
 * to decide which keys to delete and which to rewrite, all inside one transaction. Load therefore
 * has to come before Save, or every record counts as new.
 */
#include "CDevices.h"

#include <QStringList>
#include <limits>

#include "CAppConfig.h"
#include "CRegistry.h"

namespace {

// A read or write counts as successful only when the result holds exactly these two flags.
constexpr qint32 kRead = RES_KEY_ACCESS_SUCCESS | RES_KEY_READ_WRITE_SUCCESS;

// A fresh handle on the per-user "DeviceConfig" key. Auto-create is on so that saving makes the
// key; Load turns it off.
CRegistry deviceConfigKey() {
    CRegistry registry;
    registry.setAutoCreateKey(true);
    registry.setRootKey(HKEY_CURRENT_USER);
    registry.setBasePath(CAppConfig::GetBasePath() + QStringLiteral("\\DeviceConfig"));
    return registry;
}

// A stored number, or the default when it is missing or does not fit its field; nothing is written.
template <typename Field>
Field loadField(CRegistry& registry, const QString& key, const char* name, qint32 fallback) {
    qint32 result = 0;
    const qint32 value = registry.LoadLong(key, QLatin1String(name), fallback, &result, REG_USE_DEFAULT,
                                           KEY_USE_DEFAULT, CHOICE_DONT);
    // Any other result flags, such as a missing value, give the fallback.
    if (result != kRead) return static_cast<Field>(fallback);
    // Range check against the target field. For example, a stored Port of 300 does not fit a
    // quint8 (0 to 255), so the default port is used.
    if (value < std::numeric_limits<Field>::min() || value > std::numeric_limits<Field>::max())
        return static_cast<Field>(fallback);
    return static_cast<Field>(value);
}

// Sub-keys first: a key with sub-keys cannot be deleted.
bool deleteTree(CRegistry& registry, const QString& key) {
    QStringList children;
    // When the sub-keys cannot be listed, no children are visited, but deleting the key itself is
    // still tried.
    if (registry.GetSubKeys(key, children)) {
        // The children's results are not checked; only the final DeleteKey reports success, and it
        // fails while any child remains.
        for (const QString& child : children) deleteTree(registry, key + QLatin1Char('\\') + child);
    }
    return registry.DeleteKey(key);
}

template <typename List>
auto findById(List& list, qint32 id) {
    // Linear search that returns end() when no record has the ID.
    auto it = list.begin();
    while (it != list.end() && it->ID != id) ++it;
    return it;
}

}  // namespace

// std::list never moves its nodes, so the returned reference stays valid while other records are
// added or removed.
CDevice& CDevices::Add() { return mDevices.emplace_back(); }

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

CDevices::NameCheck CDevices::CheckName(const QString& name, const CDevice* self) const {
    // Checks run in this order and the first failure is reported: an empty name gives NAME_EMPTY
    // before any other rule is tried.
    if (name.isEmpty()) return NAME_EMPTY;
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) return NAME_SEPARATOR;
    // The length is counted in UTF-16 code units, as QString::size does.
    if (name.size() > 255) return NAME_TOO_LONG;
    for (const CDevice& device : mDevices) {
        // `self` is compared by address, so a record can keep its own name, even in other
        // capitals.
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
    // Reached only for a value outside the enum.
    return {};
}

bool CDevices::Load() {
    // Everything is reset first, so a failed read leaves an empty list and an empty snapshot.
    Clear();
    mStored.clear();
    mWarnings.clear();
    mError.clear();
    CRegistry registry = deviceConfigKey();
    // Reading creates nothing: no configuration key is the same as no configurations.
    registry.setAutoCreateKey(false);
    if (!registry.BeginTransaction(false)) {
        mError = QStringLiteral("the configurations cannot be read: %1").arg(registry.LastError());
        return false;
    }
    QStringList names;
    // The result is ignored: a key with no sub-keys gives no configurations.
    registry.GetSubKeys({}, names);
    // IDs are counted only for accepted names, so they run from 0 without gaps.
    qint32 id = 0;
    for (const QString& name : names) {
        // What no operation could address again (or would mix up with another) stays as it is stored.
        if (const NameCheck check = CheckName(name); check != NAME_OK) {
            mWarnings << QStringLiteral("the stored configuration \"%1\" is left out: %2")
                             .arg(name, NameCheckText(check));
            continue;
        }
        CDevice& device = Add();
        // Defaults go in first, so that every loadField fallback is the default value.
        device = CDevice::WithDefaults();
        device.ID = id++;
        device.DisplayName = name;
        device.Port = loadField<quint8>(registry, name, "Port", device.Port);
        device.Baud = loadField<qint32>(registry, name, "Baud", device.Baud);
        device.Parity = loadField<quint8>(registry, name, "Parity", device.Parity);
        device.DataBits = loadField<quint8>(registry, name, "DataBits", device.DataBits);
        // StopBits is stored as a whole number; its default goes through qint32, which drops any
        // fraction.
        device.StopBits =
            static_cast<float>(loadField<qint32>(registry, name, "StopBits", qint32(device.StopBits)));
        device.Protocol = loadField<quint8>(registry, name, "Protocol", device.Protocol);
        device.Termination = loadField<qint16>(registry, name, "Termination", device.Termination);
        device.ReadTimeout = loadField<qint32>(registry, name, "ReadTimeout", device.ReadTimeout);
        device.PortName = registry.LoadString(name, QStringLiteral("PortName"), {}, nullptr, REG_USE_DEFAULT,
                                              KEY_USE_DEFAULT, CHOICE_DONT);
    }
    // Rolled back because the read wrote nothing that needs keeping.
    registry.RollbackTransaction();
    // The snapshot Save compares against.
    mStored = mDevices;
    return true;
}

bool CDevices::Save() {
    mError.clear();
    for (const CDevice& device : mDevices) {
        // One bad name stops the whole save before the store is touched.
        if (const NameCheck check = CheckName(device.DisplayName, &device); check != NAME_OK) {
            mError = QStringLiteral("\"%1\": %2").arg(device.DisplayName, NameCheckText(check));
            return false;
        }
    }
    CRegistry registry = deviceConfigKey();
    // Falls back to a generic reason when the registry gives none, and undoes the transaction.
    auto failed = [&] {
        mError =
            QStringLiteral("the configurations could not be saved: %1")
                .arg(registry.LastError().isEmpty() ? QStringLiteral("the settings store refused a value")
                                                    : registry.LastError());
        registry.RollbackTransaction();
        return false;
    };
    // Everything below happens on the configurations as they are stored now, under the store's lock.
    if (!registry.BeginTransaction(true)) return failed();
    QStringList stored;
    registry.GetSubKeys({}, stored);
    bool ok = true;
    // Deletes only names that existed in the store when the transaction began, then drops the name
    // from `stored` so later checks see it as gone. `ok` stays false once any delete fails.
    auto remove = [&](const QString& name) {
        if (!stored.contains(name)) return;
        ok = deleteTree(registry, name) && ok;
        stored.removeAll(name);
    };
    // Removed, and the old names of renamed ones.
    for (const CDevice& before : mStored) {
        const auto now = findById(mDevices, before.ID);
        // The comparison is exact, so a change of capitals alone counts as a rename: "Abc"
        // becoming "ABC" deletes "Abc", and the second loop writes "ABC".
        if (now == mDevices.end() || now->DisplayName != before.DisplayName) remove(before.DisplayName);
    }
    for (const CDevice& device : mDevices) {
        const auto before = findById(mStored, device.ID);
        // Unchanged: what is stored now stays, even if another program changed or deleted it meanwhile.
        if (before != mStored.end() && before->SameSettings(device)) continue;
        const QString& key = device.DisplayName;
        // One configuration per name, capitals ignored as in the registry; the whole key is rewritten,
        // so nothing of an earlier configuration of that name stays.
        if (!stored.contains(key)) {
            // Iterates over a copy because remove() changes `stored`.
            for (const QString& other : QStringList(stored)) {
                if (other.compare(key, Qt::CaseInsensitive) == 0) remove(other);
            }
        }
        // Deleting before writing drops any values of the old key that this record no longer sets.
        remove(key);
        auto saveLong = [&](const char* name, qint32 value) {
            qint32 result = 0;
            registry.SaveLong(key, QLatin1String(name), value, &result);
            // Once a write fails, `ok` stays false, but the remaining writes are still issued; the
            // transaction is then rolled back.
            ok = ok && result == kRead;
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
        ok = ok && result == kRead;
    }
    // Commits only when every delete and write succeeded.
    if (!ok || !registry.CommitTransaction()) return failed();
    // The snapshot moves forward only on success, so a failed Save can be retried with the same
    // differences.
    mStored = mDevices;
    return true;
}
