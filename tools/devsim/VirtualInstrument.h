#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QStringView>
#include <functional>
#include <optional>

#include "BootLoaderSimulation.h"
#include "MeasurementDatabase.h"

// The serial protocol of a retroreflectometer, without any I/O: bytes from the host go in, the bytes the
// instrument would send back come out. Keeping it free of file descriptors lets tests drive it directly and
// lets the simulator grow further dialogues (boot loader, stored measurements) without touching the pty code.
// Pacing and XON/XOFF belong to the line, not to the protocol: see TransmitQueue. The flow-control bytes are
// never part of a command, so they are dropped here and handed to the flow-control observer; only the boot
// loader's raw bytes (addresses, display texts, flash blocks) may be anything.
class VirtualInstrument {
public:
    enum class Mode {
        Application,  // normal firmware: line-oriented commands
        BootMonitor,  // no application firmware present, only the monitor answers
    };

    // All texts are Latin-1 bytes, exactly as they travel over the wire.
    struct Settings {
        Mode mode = Mode::Application;
        QByteArray serial = "352100101";
        QByteArray company = "Kavell GmbH";
        QByteArray manufacturer = "Kavell GmbH";
        QByteArray shortVersion = "HRV-F1 1.12";
        QByteArray longVersion = "Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02";

        // Fault injection, so hosts can be tested against a misbehaving line.
        int garbleCount = 0;                // the first N terminated commands get "*7 protocol violation"
        int garbleFrom = 0;                 // ... counted from this command on (0: the first)
        bool silent = false;                // never send anything
        std::optional<int> stopAfterLines;  // go quiet once this many lines have been sent
        std::optional<int>
            xoffAfterLines;  // once this many lines have been sent, XOFF and nothing ever again
        std::optional<int>
            noiseAtLine;                // this reply line (1 = the first) goes out with one character changed
        bool imageFormatError = false;  // the generation-2 image carries a damaged measurement entry
        bool ignoreSeriesDeletion = false;  // "CD" changes nothing, as if its time text were not understood
        bool silentFromDeletion = false;    // no "CM", "PM" or "CD" is done: silence from the first on
        // A line that loses bytes: of what the host sends, counted from the first byte on, the bytes from
        // loseFrom on (loseCount of them) never arrive.
        std::optional<qint64> loseFrom;
        qint64 loseCount = 0;

        MeasurementDatabase database;
        BootLoaderSimulation::Settings bootLoader;
    };

    // What the host changed in the database, for reporting at the end of a run.
    struct Statistics {
        int recordsDeleted = 0;  // by "CM" (each record once) and by "CD" (the series' measurements)
        int recordsPurged = 0;   // removed by "PM"
        int seriesDeleted = 0;
    };

    // Called with every complete command (terminator stripped) and every monitor probe.
    using CommandObserver = std::function<void(const QByteArray& command)>;
    // Called with every XON or XOFF byte that is flow control rather than data.
    using FlowControlObserver = std::function<void(char byte)>;

    // Longest command kept; anything beyond is an overrun and the command counts as garbled.
    static constexpr qsizetype maxCommandLength = 4096;

    VirtualInstrument();
    explicit VirtualInstrument(Settings settings);

    // Sets the version texts of a known model ("2100", "2600", "2630"); false leaves settings untouched.
    static bool applyModelPreset(QStringView model, Settings& settings);

    // Firmware below 2.0 is generation 1 (record commands), 2.0 and above generation 2 (database image). The
    // version is the number after the first blank of the short version; none reads as generation 1.
    static int generationOf(const QByteArray& shortVersion);
    int generation() const { return generation_; }
    // Reply lines sent so far (S-record lines count).
    int linesSent() const { return linesSent_; }

    // Input may arrive in any chunking, down to single bytes; returns what to transmit in reply.
    QByteArray feed(const QByteArray& in);

    void setCommandObserver(CommandObserver observer);
    void setFlowControlObserver(FlowControlObserver observer);

    const MeasurementDatabase& database() const { return settings_.database; }
    const BootLoaderSimulation& bootLoader() const { return bootLoader_; }
    Mode mode() const { return settings_.mode; }
    // The speed the instrument's UART runs at now: the boot loader's high-speed mode changes it.
    int lineSpeed() const { return bootLoader_.lineSpeed(); }
    const Statistics& statistics() const { return statistics_; }
    // The generation-2 image as "GD 1" sends it.
    const QByteArray& image();

private:
    using Handler = QByteArrayList (VirtualInstrument::*)(const std::optional<QByteArray>& argument);
    struct Command {
        Handler handler;
        int generation;  // 0: every generation
    };

    void receiveApplicationByte(char c, QByteArray& out);
    void receiveMonitorByte(char c, QByteArray& out);

    // True when c ends a command; an LF right after a CR only completes the CR LF pair.
    bool isCommandEnd(char c);

    void completeCommand(QByteArray& out);
    QByteArrayList execute(const QByteArray& command);
    void send(const QByteArrayList& lines, QByteArray& out);
    void notifyCommand(const QByteArray& command) const;

    static const QHash<QByteArray, Command>& commandTable();

    QByteArrayList getSerial(const std::optional<QByteArray>& argument);
    QByteArrayList getCompany(const std::optional<QByteArray>& argument);
    QByteArrayList getManufacturer(const std::optional<QByteArray>& argument);
    QByteArrayList getVersion(const std::optional<QByteArray>& argument);
    QByteArrayList unlockFactory(const std::optional<QByteArray>& argument);
    QByteArrayList setCompany(const std::optional<QByteArray>& argument);
    QByteArrayList setManufacturer(const std::optional<QByteArray>& argument);
    QByteArrayList getDatabaseSize(const std::optional<QByteArray>& argument);
    QByteArrayList getMeasurement(const std::optional<QByteArray>& argument);
    QByteArrayList clearMeasurement(const std::optional<QByteArray>& argument);
    QByteArrayList purgeMeasurements(const std::optional<QByteArray>& argument);
    QByteArrayList getDatabaseImage(const std::optional<QByteArray>& argument);
    QByteArrayList deleteSeries(const std::optional<QByteArray>& argument);
    QByteArrayList enterMonitor(const std::optional<QByteArray>& argument);

    Settings settings_;
    BootLoaderSimulation bootLoader_;
    int generation_ = 1;
    Statistics statistics_;
    std::optional<QByteArray> image_;  // built on demand, dropped when the database changes
    CommandObserver observer_;
    FlowControlObserver flowControlObserver_;
    QByteArray buffer_;
    bool overrun_ = false;
    bool lastWasCr_ = false;
    bool factoryUnlocked_ = false;
    int commandsGarbled_ = 0;
    int commandsCompleted_ = 0;
    bool xoffSent_ = false;
    int linesSent_ = 0;
    qint64 bytesArrived_ = 0;
};
