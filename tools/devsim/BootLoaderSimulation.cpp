/*
 * Simulates the device one byte at a time. receive() dispatches on the parse state: Idle bytes go
 * to receiveIdle(), which either answers a single-byte command at once or switches to Arguments,
 * Block or Line. Finished arguments go to finishArguments() and finished lines to executeLine().
 * Those call program(), erase(), countBlock() and start(), which keep the flash image, the list of
 * writes, the end address and the block counters consistent. Every reply is appended to the
 * caller's Output. start() calls enterMonitor(), so a started application leaves the loader reset
 * to normal speed.
 */
#include "BootLoaderSimulation.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr qsizetype maxLineLength = 4096;
constexpr qsizetype blockSize = 16;
constexpr qsizetype displayLines = 8;
constexpr qsizetype maxDisplayText = 64;
constexpr qint64 identificationAddress = 0x4100;
constexpr int identificationLength = 17;

const QByteArray eraseRecord = "LP3X443333536760788299V8";
const QByteArray endRecord = "S9030000FC";

// Major times 100 plus minor, so "2.10" gives 210 and "1.95" gives 195; a missing part counts as
// 0.
int versionNumber(const QByteArray& version) {
    const QByteArrayList parts = version.split('.');
    return parts.value(0).toInt() * 100 + parts.value(1).toInt();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An S2 record's address and data; std::nullopt when its length or checksum is wrong.
std::optional<std::pair<qint64, QByteArray>> parseS2(const QByteArray& line) {
    // Needs at least "S2", a count byte, three address bytes and a checksum byte (12 characters),
    // and only whole hex pairs.
    if (line.size() < 12 || !line.startsWith("S2") || line.size() % 2 != 0) return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 2; i < line.size(); i += 2) {
        const int high = hexDigit(line[i]);
        const int low = hexDigit(line[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    int sum = 0;
    for (char b : bytes) sum += static_cast<quint8>(b);
    // The count byte must equal the number of bytes after it, and all bytes including the checksum
    // must add up to 0xFF modulo 256.
    if (static_cast<quint8>(bytes[0]) != bytes.size() - 1 || (sum & 0xFF) != 0xFF) return std::nullopt;
    // A big-endian 24-bit address, so 00 41 00 gives 0x4100; the data is what lies between the
    // address and the checksum.
    const qint64 address = qint64(quint8(bytes[1])) << 16 | qint64(quint8(bytes[2])) << 8 | quint8(bytes[3]);
    return std::make_pair(address, bytes.mid(4, bytes.size() - 5));
}

quint16 crc16(const char* data, qsizetype size) {
    // CRC-16 with polynomial 0x1021 and start value 0xFFFF, most significant bit first, with no
    // final inversion.
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<quint16>(static_cast<quint8>(data[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

QByteArray hex(qint64 value, int digits) {
    // Upper case, zero-padded to at least the given digits; hex(0x4100, 6) gives "004100", and
    // longer values are not cut.
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

}  // namespace

BootLoaderSimulation::BootLoaderSimulation() : BootLoaderSimulation(Settings{}) {}

// generation_ reads settings_ after the move, which works because settings_ is declared first and
// so is initialized first; the flash starts fully erased.
BootLoaderSimulation::BootLoaderSimulation(Settings settings)
    : settings_(std::move(settings)),
      generation_(versionNumber(settings_.version) < 200 ? 1 : 2),
      flash_(flashSize, '\xFF'),
      display_(displayLines) {}

void BootLoaderSimulation::enterMonitor() {
    parse_ = Parse::Idle;
    pending_ = Pending::None;
    buffer_.clear();
    loaderRunning_ = false;
    highSpeedOn_ = false;
}

bool BootLoaderSimulation::takeStarted() { return std::exchange(started_, false); }

QByteArray BootLoaderSimulation::identification() const {
    QByteArray text = flash_.mid(identificationAddress, identificationLength);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0) text.truncate(zero);
    return text;
}

bool BootLoaderSimulation::isCommandEnd(char c) {
    const bool pairedLf = c == lf && lastWasCr_;
    lastWasCr_ = c == cr;
    return (c == cr || c == lf) && !pairedLf;
}

void BootLoaderSimulation::receive(char c, Output& out) {
    switch (parse_) {
        case Parse::Arguments:
            buffer_.append(c);
            // Raw bytes clear the CR memory, so a data byte 0x0D cannot swallow a following LF.
            lastWasCr_ = false;
            if (buffer_.size() == argumentsWanted_) finishArguments(out);
            break;
        case Parse::DisplayText:
            lastWasCr_ = false;
            if (c != '\0') {
                // Text beyond 64 bytes is dropped, but reading goes on up to the zero byte.
                if (buffer_.size() < maxDisplayText) buffer_.append(c);
                break;
            }
            parse_ = Parse::Idle;
            out.commands << 'D' + QByteArray::number(displayLine_) + buffer_;
            display_[displayLine_] = std::exchange(buffer_, {});
            out.lines << "ok";
            break;
        case Parse::Block:
            buffer_.append(c);
            lastWasCr_ = false;
            if (buffer_.size() == blockSize) {
                parse_ = Parse::Idle;
                program(address_, std::exchange(buffer_, {}));
                address_ += blockSize;
                countBlock(out);
            }
            break;
        case Parse::Line:
            if (c == 'M') {
                // A probe always gets through, whatever came before it.
                buffer_.clear();
                parse_ = Parse::Idle;
                receiveIdle(c, out);
            } else if (isCommandEnd(c)) {
                parse_ = Parse::Idle;
                executeLine(std::exchange(buffer_, {}), out);
            } else if (c != cr && c != lf && buffer_.size() < maxLineLength) {
                buffer_.append(c);
            }
            break;
        case Parse::Idle:
            receiveIdle(c, out);
            break;
    }
    // Without a loader no line is sent, but commands are still reported and the state still
    // advances.
    if (settings_.absent) out.lines.clear();
}

void BootLoaderSimulation::receiveIdle(char c, Output& out) {
    if (isCommandEnd(c)) {
        out.commands << QByteArray();
        out.lines << prompt();
        return;
    }
    if (c == cr || c == lf) return;  // the LF of a CR LF pair
    auto arguments = [this](Pending pending, qsizetype count) {
        parse_ = Parse::Arguments;
        pending_ = pending;
        argumentsWanted_ = count;
        buffer_.clear();
    };
    switch (c) {
        case 'M':
            out.commands << "M";
            out.lines << prompt();
            return;
        case 'Q':
            // While the generation-2 loader runs, Q introduces a 16-byte block at address_;
            // otherwise it asks for the version.
            if (loaderRunning()) {
                parse_ = Parse::Block;
                buffer_.clear();
                return;
            }
            out.commands << "Q";
            out.lines << versionText();
            return;
        case 'X':
        case 'Y':
            // The break leads to the line parser, so on generation 1 these bytes start a line
            // instead; P and A do the same when their condition fails.
            if (generation_ != 2) break;
            out.commands << QByteArray(1, c);
            loaderRunning_ = true;
            if (c == 'Y') {
                out.lines << "38400 Baud";
                highSpeedOn_ = true;
            } else {
                out.lines << "Normal speed";
            }
            return;
        case 'R':
            out.commands << "R";
            start(out);
            return;
        case 'P':
            if (generation_ != 1) break;
            out.commands << "P";
            out.lines << "P ready";
            return;
        case 'C':
            arguments(Pending::Clear, 1);
            return;
        case 'D':
            arguments(Pending::Display, 1);
            return;
        case 'A':
            if (!loaderRunning()) break;
            arguments(Pending::Address, 4);  // three address bytes and the CR
            return;
        default:
            break;
    }
    // Any other byte starts a line that begins with it.
    parse_ = Parse::Line;
    buffer_ = QByteArray(1, c);
}

void BootLoaderSimulation::finishArguments(Output& out) {
    parse_ = Parse::Idle;
    const QByteArray arguments = std::exchange(buffer_, {});
    // The line number is the first argument byte taken as an ASCII digit.
    const int line = arguments[0] - '0';
    switch (std::exchange(pending_, Pending::None)) {
        case Pending::Clear:
            out.commands << "C" + arguments;
            // A line out of range is acknowledged and has no effect.
            if (line >= 0 && line < displayLines) display_[line].clear();
            out.lines << "ok";
            break;
        case Pending::Display:
            // The text follows up to a zero byte.
            if (line < 0 || line >= displayLines) {
                out.commands << "D" + arguments;
                out.lines << "ok";
                break;
            }
            displayLine_ = line;
            parse_ = Parse::DisplayText;
            break;
        case Pending::Address:
            // For example, the bytes 00 41 00 CR set address 0x4100 and get the reply "0x004100".
            address_ =
                qint64(quint8(arguments[0])) << 16 | qint64(quint8(arguments[1])) << 8 | quint8(arguments[2]);
            // A CR as the fourth byte lets a following LF pass as the second half of a pair.
            lastWasCr_ = arguments[3] == cr;
            // A new address starts a new pass for the complaint counter.
            blocksThisPass_ = 0;
            out.commands << "A" + hex(address_, 6);
            out.lines << "0x" + hex(address_, 6);
            break;
        case Pending::None:
            break;
    }
}

void BootLoaderSimulation::executeLine(const QByteArray& line, Output& out) {
    auto command = [&out, &line] { out.commands << line; };
    if (line == "EA" && loaderRunning()) {
        command();
        erase();
        out.lines << "#0 erased";
    } else if (line == "B" && loaderRunning()) {
        command();
        const bool blank =
            !settings_.blankCheckFails && std::all_of(flash_.cbegin() + applicationStart, flash_.cend(),
                                                      [](char b) { return b == '\xFF'; });
        out.lines << (blank ? "blank" : "not blank");
    } else if (line == "I") {
        command();
        // Version number, fixed range and end address in unpadded hex. With the default version a
        // fresh flash gives "I,210,4000,7FFFF,0,4000".
        out.lines << "I," + QByteArray::number(versionNumber(settings_.version)) + ",4000,7FFFF,0," +
                         hex(endAddress(), 1);
    } else if (line == "Z") {
        command();
        out.lines << "Z 0x" + hex(checksum(), 4);
    } else if (line == "GV F") {
        command();
        out.lines << versionReply();
    } else if (line == "SS9") {
        command();
        out.lines << prompt();
    } else if (generation_ == 1 && line == eraseRecord) {
        command();
        if (settings_.blankCheckFails) {
            out.lines << "Erase Code: 3";
        } else {
            erase();
            out.lines << "Erase Code: 0";
        }
    } else if (generation_ == 1 && line == endRecord) {
        command();
        out.lines << "S9 end of records";
        blocksThisPass_ = 0;
    } else if (generation_ == 1 && line.startsWith("S2")) {
        // Data records are not reported as commands: they are the flash contents, see writes().
        const auto record = parseS2(line);
        if (!record) {
            // A bad record is neither programmed nor counted.
            out.lines << "#3 record error";
            return;
        }
        program(record->first, record->second);
        countBlock(out);
    } else {
        // An unknown line reports an empty command and gets the prompt.
        out.commands << QByteArray();
        out.lines << prompt();
    }
}

void BootLoaderSimulation::program(qint64 address, const QByteArray& bytes) {
    // Clipped at the end of the flash; an empty or out-of-range write changes nothing.
    const qint64 end = std::min<qint64>(address + bytes.size(), flashSize);
    if (address < 0 || address >= end) return;
    // Programming can only clear bits; erasing sets them again.
    for (qint64 a = address; a < end; ++a) flash_[a] = static_cast<char>(flash_[a] & bytes[a - address]);
    // A write that continues the last one extends it: 0x4000–0x4010 followed by 0x4010–0x4020
    // becomes the single run 0x4000–0x4020.
    if (!writes_.isEmpty() && writes_.last().end == address)
        writes_.last().end = end;
    else
        writes_.append({address, end});
    end_ = std::max(end_, end);
}

void BootLoaderSimulation::countBlock(Output& out) {
    ++blocksThisPass_;
    ++blocksReceived_;
    // This tests equality, so the complaint comes once per pass, at exactly that count.
    if (settings_.complainAfterBlocks && blocksThisPass_ == *settings_.complainAfterBlocks)
        out.lines << "#2 overrun";
}

void BootLoaderSimulation::erase() {
    // Only the application area is erased; the bytes below applicationStart keep their contents.
    std::fill(flash_.begin() + applicationStart, flash_.end(), '\xFF');
    writes_.clear();
    end_ = applicationStart;
}

quint16 BootLoaderSimulation::checksum() const {
    // Covers applicationStart up to the highest programmed end, so an erased flash yields the CRC
    // of zero bytes, 0xFFFF.
    const quint16 crc = crc16(flash_.constData() + applicationStart, endAddress() - applicationStart);
    return settings_.wrongChecksum ? crc ^ 0x0101 : crc;
}

void BootLoaderSimulation::start(Output& out) {
    // Counts as programmed when any bit of the first block of the application area is cleared.
    const bool programmed = flash_.mid(applicationStart, blockSize) != QByteArray(blockSize, '\xFF');
    if (!programmed) {
        out.lines << (generation_ == 2 ? "#1 no application" : "not programmed");
        return;
    }
    out.lines << (generation_ == 2 ? "#0 start" : "Start");
    started_ = true;
    enterMonitor();
}
