/*
 * Turns the bytes the host sends into the bytes the instrument sends back. feed() drops lost and
 * flow-control bytes, then passes each byte to the boot loader in monitor mode or collects a
 * command line in application mode. A finished line goes through completeCommand(), which applies
 * garbling and overrun, and then execute(), which looks up the mnemonic in a table gated by
 * firmware generation and calls a handler for its reply lines. send() applies the output faults
 * and adds CR LF. The database image is cached and dropped whenever the database or the running
 * firmware changes.
 */
#include "VirtualInstrument.h"

#include <utility>

#include "DatabaseImageWriter.h"
#include "SRecordWriter.h"

namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr char xon = 0x11;
constexpr char xoff = 0x13;
// send() appends this to every reply line, S-record lines included.
const QByteArray lineEnd = "\r\n";

// "*7" also answers garbled and overrun commands, which are never run.
const QByteArray statusOk = "*0 ok";
const QByteArray statusSyntaxError = "*1 syntax error";
const QByteArray statusOutOfRange = "*4 out of range";
const QByteArray statusProtocolViolation = "*7 protocol violation";
const QByteArray monitorPrompt = "** Monitor";

// The "XX" argument must equal this text exactly; that unlocks XMon, SC and SH for the rest of the
// run.
const QByteArray factoryCode = "4827";
const QByteArray imageHeader = "HRV DB";
// GM day numbers count from this date in UTC, and day 0 is also what a deleted record reports.
const QDate epoch(2000, 1, 1);

// A generation-1 record takes this many bytes of the instrument's memory, for the size "DS" reports.
constexpr int recordBytes = 160;

QByteArray quoted(const QByteArray& mnemonic, const QByteArray& value) {
    return mnemonic + " \"" + value + '"';
}

// A missing argument, or one that is not an integer, gives nullopt, and every caller answers that
// with a syntax error.
std::optional<int> recordNumber(const std::optional<QByteArray>& argument) {
    if (!argument) return std::nullopt;
    bool ok = false;
    const int number = argument->toInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

// Decimal with a point and no needless zeros: 1.37, 245.
QByteArray decimal(double value) {
    // Trace: 245 prints as 245.00, the loop chops that to 245. and then the point goes; 1.30
    // becomes 1.3; 0 becomes 0. The loop stops at the point, so integer digits are never chopped.
    QByteArray text = QByteArray::number(value, 'f', 2);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
}

QByteArray quotedText(const QByteArray& text) { return '"' + text + '"'; }

QByteArray position(const std::optional<QByteArray>& text) {
    // A missing or empty position gives an empty quoted field; otherwise the byte 0xB0 is appended
    // to the text.
    return quotedText(text && !text->isEmpty() ? *text + "\xB0" : QByteArray());
}

QByteArray optionalNumber(const std::optional<int>& value) {
    return value ? QByteArray::number(*value) : QByteArray();
}

// The 26 fields of a generation-1 record. A 15 m value travels in the RL15m field with RL 0, which is how a
// generation-2 reader shows such a record as well.
QByteArrayList recordFields(const MeasurementDatabase::Series& series,
                            const MeasurementDatabase::Measurement& m) {
    // Day and second are reckoned in UTC, so the fields do not depend on the simulator's time
    // zone; 08:30:15 UTC gives second 30615.
    const QDateTime time = m.time.toUTC();
    const double rl = m.rl.value_or(0);
    QByteArrayList fields;
    // A deleted record reports day 0, second 0 and, below, average 0, but it keeps its QD and RL
    // values.
    if (m.deleted) {
        fields << "0"
               << "0";
    } else {
        fields << QByteArray::number(epoch.daysTo(time.date()))
               << QByteArray::number(time.time().msecsSinceStartOfDay() / 1000);
    }
    // A 15 m measurement puts 0 into the RL field here and its value into the last numeric field;
    // an absent average reports 1.
    fields << decimal(m.qd.value_or(0)) << decimal(m.is15m ? 0 : rl)
           << (m.deleted ? QByteArray("0") : QByteArray::number(m.average.value_or(1)));
    for (const std::optional<QByteArray>& text : series.texts)
        fields << quotedText(text.value_or(QByteArray()));
    fields << position(m.longitude) << position(m.latitude) << optionalNumber(m.temperature)
           << optionalNumber(m.humidity) << decimal(m.is15m ? rl : 0);
    for (const QByteArray& aux : m.aux) fields << quotedText(aux);
    return fields;
}

}  // namespace

VirtualInstrument::VirtualInstrument() : VirtualInstrument(Settings{}) {}

// settings_ is declared before bootLoader_, so it has already been moved in when bootLoader_ reads
// its settings from it.
VirtualInstrument::VirtualInstrument(Settings settings)
    : settings_(std::move(settings)),
      bootLoader_(settings_.bootLoader),
      generation_(generationOf(settings_.shortVersion)) {}

int VirtualInstrument::generationOf(const QByteArray& shortVersion) {
    const qsizetype blank = shortVersion.indexOf(' ');
    if (blank < 0) return 1;
    // Only the leading number counts, so "2.03 beta" is still 2.03.
    QByteArray number;
    for (char c : shortVersion.mid(blank + 1)) {
        if (!(c >= '0' && c <= '9') && !(c == '.' && !number.contains('.'))) break;
        number.append(c);
    }
    bool ok = false;
    const double version = number.toDouble(&ok);
    return ok && version >= 2.0 ? 2 : 1;
}

// The model text must match a preset exactly. Only the two version texts change, and an unknown
// model returns false with settings untouched.
bool VirtualInstrument::applyModelPreset(QStringView model, Settings& settings) {
    struct Preset {
        const char* model;
        const char* shortVersion;
        const char* longVersion;
    };
    static constexpr Preset presets[] = {
        {"2100", "HRV-F1 1.12", "Kavell HRV-2100+ Version HRV-F1 1.12 13.05.02"},
        {"2600", "HRV-2600 2.03", "Kavell HRV-2600 Version HRV-2600 2.03 01.02.08"},
        {"2630", "HPV-2630 2.19", "Kavell HPV-2630 Version HPV-2630 2.19 15.06.09"},
    };
    for (const Preset& preset : presets) {
        if (model == QLatin1String(preset.model)) {
            settings.shortVersion = preset.shortVersion;
            settings.longVersion = preset.longVersion;
            return true;
        }
    }
    return false;
}

QByteArray VirtualInstrument::feed(const QByteArray& in) {
    QByteArray out;
    for (char c : in) {
        // Every arriving byte is counted before anything is dropped, so loseFrom 5 with loseCount
        // 3 loses input bytes 5, 6 and 7, whatever they are.
        const qint64 position = bytesArrived_++;
        if (settings_.loseFrom && position >= *settings_.loseFrom &&
            position < *settings_.loseFrom + settings_.loseCount)
            continue;
        // While the boot loader takes raw bytes in monitor mode, the XON and XOFF values count as
        // data and reach it.
        const bool rawByte = settings_.mode == Mode::BootMonitor && bootLoader_.takesRawBytes();
        if ((c == xon || c == xoff) && !rawByte) {
            if (flowControlObserver_) flowControlObserver_(c);
            continue;
        }
        // The mode is read for each byte, so once a command switches modes, the very next byte of
        // the same chunk takes the other path.
        if (settings_.mode == Mode::BootMonitor)
            receiveMonitorByte(c, out);
        else
            receiveApplicationByte(c, out);
    }
    return out;
}

void VirtualInstrument::setCommandObserver(CommandObserver observer) { observer_ = std::move(observer); }

void VirtualInstrument::setFlowControlObserver(FlowControlObserver observer) {
    flowControlObserver_ = std::move(observer);
}

// "GS" CR LF ends one command, at the CR; "GS" LF LF ends that command and then an empty one.
bool VirtualInstrument::isCommandEnd(char c) {
    const bool pairedLf = c == lf && lastWasCr_;
    lastWasCr_ = c == cr;
    return (c == cr || c == lf) && !pairedLf;
}

void VirtualInstrument::receiveApplicationByte(char c, QByteArray& out) {
    if (isCommandEnd(c)) {
        completeCommand(out);
        return;
    }
    if (c == cr || c == lf) return;  // second half of a CR LF pair
    // Bytes beyond maxCommandLength are dropped, and the flag turns the reply into a protocol
    // violation.
    if (buffer_.size() < maxCommandLength)
        buffer_.append(c);
    else
        overrun_ = true;
}

void VirtualInstrument::receiveMonitorByte(char c, QByteArray& out) {
    BootLoaderSimulation::Output reply;
    // The boot loader parses the byte. The probes it saw go to the command observer, and its reply
    // lines pass through send() so the output faults apply.
    bootLoader_.receive(c, reply);
    for (const QByteArray& command : reply.commands) notifyCommand(command);
    send(reply.lines, out);
    if (bootLoader_.takeStarted()) {
        // The new application runs and tells its own version.
        const QByteArray identification = bootLoader_.identification();
        if (!identification.isEmpty()) {
            settings_.shortVersion = identification;
            settings_.longVersion = "Kavell " + identification;
            generation_ = generationOf(identification);
            // Dropped so that the next image() builds it afresh for the firmware now running.
            image_.reset();
        }
        settings_.mode = Mode::Application;
        // A CR seen in the monitor must not make the first LF in application mode count as the
        // second half of a pair.
        lastWasCr_ = false;
    }
}

void VirtualInstrument::completeCommand(QByteArray& out) {
    // Buffer and overrun flag are reset first, so the next command starts empty whatever the reply
    // turns out to be; the observer also sees garbled commands.
    const QByteArray command = std::exchange(buffer_, {});
    const bool overrun = std::exchange(overrun_, false);
    notifyCommand(command);

    // Every terminated line counts, empty ones too. With garbleFrom 2 and garbleCount 3, commands
    // 0 and 1 run, commands 2 to 4 get the violation without being executed, and from 5 on they
    // run again.
    const int index = commandsCompleted_++;
    if (index >= settings_.garbleFrom && commandsGarbled_ < settings_.garbleCount) {
        ++commandsGarbled_;
        send({statusProtocolViolation}, out);
    } else if (overrun) {
        send({statusProtocolViolation}, out);
    } else {
        send(execute(command), out);
    }
}

QByteArrayList VirtualInstrument::execute(const QByteArray& command) {
    // "<mnemonic>" or "<mnemonic> <argument>"; the argument is everything after the first blank.
    const qsizetype blank = command.indexOf(' ');
    // An empty line yields an empty mnemonic, which is not in the table and gets a syntax error;
    // "GS " carries the empty argument, which is not the same as none.
    const QByteArray mnemonic = blank < 0 ? command : command.left(blank);
    std::optional<QByteArray> argument;
    if (blank >= 0) argument = command.mid(blank + 1);

    const auto& table = commandTable();
    const auto it = table.constFind(mnemonic);
    // Entries with generation 0 work on every firmware; "GM" on generation 2 or "GD" on generation
    // 1 gets a syntax error.
    if (it == table.cend() || (it->generation != 0 && it->generation != generation_))
        return {statusSyntaxError};
    // Checked after the table lookup, so unknown mnemonics still get their syntax error; the flag
    // set here makes send() drop every later line.
    if (settings_.silentFromDeletion && (mnemonic == "CM" || mnemonic == "PM" || mnemonic == "CD")) {
        settings_.silent = true;
        return {};
    }
    return (this->*it->handler)(argument);
}

void VirtualInstrument::send(const QByteArrayList& lines, QByteArray& out) {
    for (const QByteArray& line : lines) {
        // The checks run per line, so a reply can be cut short: with stopAfterLines 3 and 2 lines
        // already sent, a five-line reply sends only its first line.
        if (settings_.silent) return;
        if (settings_.stopAfterLines && linesSent_ >= *settings_.stopAfterLines) return;
        if (settings_.xoffAfterLines && linesSent_ >= *settings_.xoffAfterLines) {
            // Like a receiver that ran out of room and never found any again.
            if (!xoffSent_) out += xoff;
            // The flag lets the XOFF go out once; after that, replies produce no bytes at all.
            xoffSent_ = true;
            return;
        }
        ++linesSent_;
        if (settings_.noiseAtLine && linesSent_ == *settings_.noiseAtLine && !line.isEmpty()) {
            // One character in the middle changes, as line noise would do it: a hexadecimal digit stays one.
            QByteArray noisy = line;
            // Trace: "*0 ok" has 5 bytes and index 2 is the blank, which becomes '0', giving
            // "*00ok". A '0' would become '1' instead, so the line always changes.
            char& c = noisy[noisy.size() / 2];
            c = c == '0' ? '1' : '0';
            out += noisy + lineEnd;
            continue;
        }
        out += line + lineEnd;
    }
}

void VirtualInstrument::notifyCommand(const QByteArray& command) const {
    if (observer_) observer_(command);
}

const QHash<QByteArray, VirtualInstrument::Command>& VirtualInstrument::commandTable() {
    static const QHash<QByteArray, Command> table{
        {"GS", {&VirtualInstrument::getSerial, 0}},         {"GC", {&VirtualInstrument::getCompany, 0}},
        {"GH", {&VirtualInstrument::getManufacturer, 0}},   {"GV", {&VirtualInstrument::getVersion, 0}},
        {"XX", {&VirtualInstrument::unlockFactory, 0}},     {"SC", {&VirtualInstrument::setCompany, 0}},
        {"SH", {&VirtualInstrument::setManufacturer, 0}},   {"DS", {&VirtualInstrument::getDatabaseSize, 1}},
        {"GM", {&VirtualInstrument::getMeasurement, 1}},    {"CM", {&VirtualInstrument::clearMeasurement, 1}},
        {"PM", {&VirtualInstrument::purgeMeasurements, 1}}, {"GD", {&VirtualInstrument::getDatabaseImage, 2}},
        {"CD", {&VirtualInstrument::deleteSeries, 2}},      {"XMon", {&VirtualInstrument::enterMonitor, 0}},
    };
    return table;
}

QByteArrayList VirtualInstrument::getSerial(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    return {quoted("GS", settings_.serial)};
}

QByteArrayList VirtualInstrument::getCompany(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    return {quoted("GC", settings_.company)};
}

QByteArrayList VirtualInstrument::getManufacturer(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    return {quoted("GH", settings_.manufacturer)};
}

QByteArrayList VirtualInstrument::getVersion(const std::optional<QByteArray>& argument) {
    // No argument gives the long version, "1" the short one, and "F" the boot loader's version
    // lines when a boot loader is present; anything else is a syntax error.
    if (!argument) return {settings_.longVersion};
    if (*argument == "1") return {settings_.shortVersion};
    // The application passes the boot loader's version text on.
    if (*argument == "F" && bootLoader_.present()) return bootLoader_.versionReply();
    return {statusSyntaxError};
}

QByteArrayList VirtualInstrument::unlockFactory(const std::optional<QByteArray>& argument) {
    // A missing argument compares unequal and fails; a wrong code does not undo an earlier unlock.
    if (argument != factoryCode) return {statusSyntaxError};
    factoryUnlocked_ = true;
    return {statusOk};
}

QByteArrayList VirtualInstrument::enterMonitor(const std::optional<QByteArray>& argument) {
    // From the next byte on, feed() routes input to the boot loader; the prompt still leaves
    // through send().
    if (!factoryUnlocked_ || argument) return {statusSyntaxError};
    settings_.mode = Mode::BootMonitor;
    bootLoader_.enterMonitor();
    return {monitorPrompt};
}

QByteArrayList VirtualInstrument::setCompany(const std::optional<QByteArray>& argument) {
    if (!factoryUnlocked_ || !argument) return {statusSyntaxError};
    settings_.company = *argument;
    return {statusOk};
}

QByteArrayList VirtualInstrument::setManufacturer(const std::optional<QByteArray>& argument) {
    if (!factoryUnlocked_ || !argument) return {statusSyntaxError};
    settings_.manufacturer = *argument;
    return {statusOk};
}

QByteArrayList VirtualInstrument::getDatabaseSize(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    const int count = settings_.database.recordCount();
    return {"DS " + QByteArray::number(count) + ',' + QByteArray::number(count * recordBytes)};
}

QByteArrayList VirtualInstrument::getMeasurement(const std::optional<QByteArray>& argument) {
    const std::optional<int> number = recordNumber(argument);
    if (!number) return {statusSyntaxError};
    const auto record = settings_.database.record(*number);
    if (!record) return {statusOutOfRange};
    return {"GM " + recordFields(*record->series, *record->measurement).join(',')};
}

QByteArrayList VirtualInstrument::clearMeasurement(const std::optional<QByteArray>& argument) {
    const std::optional<int> number = recordNumber(argument);
    if (!number) return {statusSyntaxError};
    bool newlyDeleted = false;
    // The flag tells whether this call newly deleted the record, so a repeated CM on the same
    // number counts once; the image is dropped either way.
    if (!settings_.database.markDeleted(*number, &newlyDeleted)) return {statusOutOfRange};
    if (newlyDeleted) ++statistics_.recordsDeleted;
    image_.reset();
    return {statusOk};
}

QByteArrayList VirtualInstrument::purgeMeasurements(const std::optional<QByteArray>& argument) {
    if (argument) return {statusSyntaxError};
    statistics_.recordsPurged += settings_.database.purgeDeleted();
    image_.reset();
    return {statusOk};
}

const QByteArray& VirtualInstrument::image() {
    // Built on first use with the damaged-entry fault as set. The reference stays valid only until
    // a handler resets image_.
    if (!image_) image_ = DatabaseImageWriter::image(settings_.database, {settings_.imageFormatError});
    return *image_;
}

// "GD 0" and "GD 1" read the same cached image, so the size matches as long as nothing changes
// between them; a missing argument is a syntax error.
QByteArrayList VirtualInstrument::getDatabaseImage(const std::optional<QByteArray>& argument) {
    // The host identifies an image by its size: it must be exactly what "GD 1" then sends.
    if (argument == "0") return {"GD0 " + QByteArray::number(image().size())};
    if (argument != "1") return {statusSyntaxError};
    QByteArrayList lines = SRecordWriter::lines(image(), imageHeader);
    lines << statusOk;
    return lines;
}

QByteArrayList VirtualInstrument::deleteSeries(const std::optional<QByteArray>& argument) {
    // The host does not read a reply to "CD", so none is sent, not even for a malformed time.
    if (!argument || settings_.ignoreSeriesDeletion) return {};
    const QDateTime time = MeasurementDatabase::parseTime(QString::fromLatin1(*argument));
    if (!time.isValid()) return {};
    int series = 0;
    // removeSeries() returns the measurements it removed and reports the series count through the
    // pointer; only a removed series drops the cached image.
    statistics_.recordsDeleted += settings_.database.removeSeries(time, &series);
    statistics_.seriesDeleted += series;
    if (series > 0) image_.reset();
    return {};
}
