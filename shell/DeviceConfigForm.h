#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

#include "CDevices.h"

// What the configuration dialog shows and stores, without its widgets: the entries of its lists, the
// record shown in the controls, the controls copied back into the record, Add, Delete and OK.
class DeviceConfigForm {
public:
    // One entry of a selection list: its text and the number (or device path) it carries.
    struct Choice {
        QString Text;
        QVariant Value;
    };
    // A serial device the system has.
    struct SystemPort {
        QString Path;
        QString Description;
    };
    enum Field {
        PortField,
        BaudField,
        ParityField,
        DataBitsField,
        StopBitsField,
        ProtocolField,
        TerminationField
    };

    // The editing controls: the name, the port field's text, the selected entry of each list (an
    // index into Choices(), -1 for none) and the timeout text.
    struct Controls {
        QString Name;
        QString Port;
        qint32 Baud = -1;
        qint32 Parity = -1;
        qint32 DataBits = -1;
        qint32 StopBits = -1;
        qint32 Protocol = -1;
        qint32 Termination = -1;
        QString Timeout;

        bool operator==(const Controls&) const = default;
    };
    // One entry of the configuration list.
    struct Entry {
        qint32 ID = 0;
        QString Name;

        bool operator==(const Entry&) const = default;
    };
    // Why OK did not store the list: the text to show (with the offending name or the store's reason)
    // and the configuration to show again.
    struct Refusal {
        qint32 TextNumber = 0;
        QString Argument;
        qint32 ID = 0;
    };

    DeviceConfigForm(CDevices& devices, qint32 language, QList<SystemPort> systemPorts = {});

    QList<Choice> Choices(Field field) const;
    // The controls as the dialog opens: each list's first entry and a timeout of 5000.
    Controls Initial() const;

    // Re-reads the list from the store; nothing is current afterwards.
    void Load();
    QList<Entry> Entries() const;
    // The editing controls are usable only while there is a configuration.
    bool EditingEnabled() const { return mDevices.Count() > 0; }
    std::optional<qint32> CurrentID() const { return mCurrent; }

    // Makes the record current and gives the controls showing it; a list without an entry for the
    // record's value keeps its selection in `shown`.
    Controls Select(qint32 id, const Controls& shown);
    // Copies the controls into the current record.
    void UpdateCurrentDevice(const Controls& controls);
    // Appends a new record with the connection defaults and a name of its own, made current; gives its
    // entry and the controls showing it.
    Entry Add(const QTime& now, Controls* controls);
    // Removes the current record; gives the configuration to select next, if any remains.
    std::optional<qint32> Delete();
    // Stores the list; a refusal when a name breaks the name rules or the store failed.
    std::optional<Refusal> Save();

    // The record shown in the controls, as the controls set it.
    CDevice Apply(const Controls& controls, CDevice device) const;
    Controls Show(const CDevice& device, const Controls& shown) const;

    // The leading number of a text as the nearest whole number, 0 without one: "250 ms" gives 250.
    static qint32 LeadingNumber(const QString& text);
    // A new record's ID: minus the hundredths of seconds since midnight, moved on to a free one.
    static qint32 NewID(const QTime& now, const QList<qint32>& taken);
    // The text of the port field for a record, and the port a text stands for (none when empty).
    QString PortText(const CDevice& device) const;
    struct PortSetting {
        quint8 Port = 0;
        QString PortName;
    };
    std::optional<PortSetting> PortFromText(const QString& text) const;

private:
    static qint32 indexOfText(const QList<Choice>& choices, const QString& text, qint32 otherwise);
    static qint32 indexOfValue(const QList<Choice>& choices, qint32 value, qint32 otherwise);
    QString uniqueName(const QString& base) const;

    CDevices& mDevices;
    qint32 mLanguage;
    QList<SystemPort> mSystemPorts;
    std::optional<qint32> mCurrent;
};
