#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <optional>

// The boot monitor and the flash boot loader of the instrument, without any I/O: bytes from the host go in
// one at a time, reply lines come out. Both boot-loader generations are here: generation 1 takes S2 record
// lines, generation 2 raw 16-byte blocks behind an address and reports a checksum of its flash.
//
// The monitor reacts to single bytes where the host sends them without a terminator ("M", "Q", "X", "Y",
// "R", "P", "C" and "D" with their arguments, "A" with three address bytes and CR, "Q" with 16 block bytes
// once the generation-2 loader runs) and reads everything else as a line up to CR or LF. An "M" outside a
// command's arguments is always a probe.
class BootLoaderSimulation {
public:
    static constexpr qsizetype flashSize = 0x80000;
    static constexpr qint64 applicationStart = 0x4000;
    static constexpr int highSpeed = 38400;

    struct Settings {
        QByteArray version = "2.10";  // "FBL <version>": below 2.00 generation 1
        int normalSpeed = 19200;      // the line speed outside the high-speed mode

        // Fault injection.
        bool absent = false;                     // no boot loader: the monitor answers nothing
        bool blankCheckFails = false;            // erasing leaves the flash "not blank"
        std::optional<int> complainAfterBlocks;  // send a line after this many blocks (records) of a pass
        bool wrongChecksum = false;              // "Z" reports a checksum that does not match the flash
    };

    // A run of programming at consecutive addresses, end exclusive.
    struct FlashWrite {
        qint64 start = 0;
        qint64 end = 0;
    };

    // What one received byte caused: the lines to send (each followed by CR LF) and the commands to report.
    struct Output {
        QByteArrayList lines;
        QByteArrayList commands;
    };

    BootLoaderSimulation();
    explicit BootLoaderSimulation(Settings settings);

    // Generation by the version: 1 below 2.00, else 2.
    int generation() const { return generation_; }
    // The text "Q" answers and "GV F" carries.
    QByteArray versionText() const { return "FBL " + settings_.version + " Kavell"; }
    bool present() const { return !settings_.absent; }

    // The application handed over to the monitor ("XMon"): the loader starts afresh at normal speed.
    void enterMonitor();
    void receive(char c, Output& out);
    // In the middle of raw bytes, where every byte value is data.
    bool takesRawBytes() const {
        return parse_ == Parse::Arguments || parse_ == Parse::DisplayText || parse_ == Parse::Block;
    }
    // True once after "R" started a programmed application.
    bool takeStarted();

    int lineSpeed() const { return highSpeedOn_ ? highSpeed : settings_.normalSpeed; }
    const QByteArray& flash() const { return flash_; }
    // The writes since the last erase, in order.
    const QList<FlashWrite>& writes() const { return writes_; }
    int blocksReceived() const { return blocksReceived_; }
    // The eight display lines.
    const QByteArrayList& display() const { return display_; }
    // The zero-terminated text at 0x4100 of the flash, at most 17 characters.
    QByteArray identification() const;
    // The reply lines of "GV F".
    QByteArrayList versionReply() const { return {QByteArray(), '\r' + versionText() + "##"}; }

private:
    enum class Parse { Idle, Line, Arguments, DisplayText, Block };
    enum class Pending { None, Clear, Display, Address };

    bool loaderRunning() const { return loaderRunning_ && generation_ == 2; }
    QByteArray prompt() const { return loaderRunning() ? QByteArray("##") : QByteArray("** Monitor"); }
    bool isCommandEnd(char c);
    void receiveIdle(char c, Output& out);
    void finishArguments(Output& out);
    void executeLine(const QByteArray& line, Output& out);
    void program(qint64 address, const QByteArray& bytes);
    void countBlock(Output& out);
    void erase();
    qint64 endAddress() const { return end_; }
    quint16 checksum() const;
    void start(Output& out);

    Settings settings_;
    int generation_ = 2;
    QByteArray flash_;
    QList<FlashWrite> writes_;
    QByteArrayList display_;
    Parse parse_ = Parse::Idle;
    Pending pending_ = Pending::None;
    qsizetype argumentsWanted_ = 0;
    QByteArray buffer_;
    bool lastWasCr_ = false;
    bool loaderRunning_ = false;
    bool highSpeedOn_ = false;
    bool started_ = false;
    qint64 address_ = 0;
    int displayLine_ = 0;
    qint64 end_ = applicationStart;
    int blocksThisPass_ = 0;
    int blocksReceived_ = 0;
};
