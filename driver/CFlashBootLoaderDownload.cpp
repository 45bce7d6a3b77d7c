// The boot-loader dialogue of CFlashBootLoader: reaching the boot loader, erasing, writing in two passes
// (everything from 0x4010 first, the head block at 0x4000 last, so an interrupted download never leaves a
// runnable but incomplete application), verifying and starting.

#include <QFileInfo>
#include <QScopeGuard>
#include <cctype>
#include <cmath>
#include <optional>

#include "BlockProtocol.h"
#include "CFlashBootLoader.h"
#include "FirmwareFile.h"
#include "LumoraVersion.h"

namespace {

const QString kHighSpeedSettings = QStringLiteral("38400,N,8,1");
constexpr int kBlockSize = 16;
constexpr int kProgressEvery = 64;  // blocks (1 KiB of image) between progress events
constexpr int kAnnounceWaitAfterMs = 3000;

// Display lines of the instrument.
constexpr int kLineDriverVersion = 5;
constexpr int kLineSpeedMode = 6;
constexpr int kLineProgramming = 7;
constexpr int kLineChecksum = 8;

// Probe states.
constexpr int kProbeNoAnswer = 0;
constexpr int kProbeApplication = 1;
constexpr int kProbeMonitor = 2;
constexpr int kProbeLoaderReady = 3;

bool contains(const QByteArray& response, const char* marker) { return response.contains(marker); }

// The hexadecimal digits right after the first "0x"; std::nullopt when there are none.
std::optional<qint64> hexAfter0x(const QByteArray& response) {
    const qsizetype at = response.indexOf("0x");
    if (at < 0) return std::nullopt;
    qsizetype end = at + 2;
    while (end < response.size() && end - at - 2 < 8 &&
           std::isxdigit(static_cast<unsigned char>(response[end])))
        ++end;
    if (end == at + 2) return std::nullopt;
    return response.mid(at + 2, end - at - 2).toLongLong(nullptr, 16);
}

// Whole percent with halves going to the even neighbour.
qint16 percent(int block, int blocks) {
    const double value = block * (100.0 / blocks);
    const double floor = std::floor(value);
    const double rest = value - floor;
    double rounded = floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1;
    return static_cast<qint16>(rounded);
}

QString hexTrace(const QByteArray& bytes) {
    QString text = QStringLiteral("Hex: ");
    for (char c : bytes) text += FirmwareFile::toHex2(static_cast<quint8>(c)) + QLatin1Char(' ');
    return text;
}

QByteArray driverVersionText() {
    return "HRV2100.DLL v" + QByteArray::number(LUMORA_VERSION_MAJOR) + '.' +
           QByteArray::number(LUMORA_VERSION_MINOR) + '.' + QByteArray::number(LUMORA_VERSION_REVISION);
}

}  // namespace

// ---- the dialogue's building blocks ---------------------------------------------------------

void CFlashBootLoader::pause(int ms) { mClock->sleepMs(ms); }

QByteArray CFlashBootLoader::transaction(const QByteArray& command, bool appendCr, bool awaitResponse,
                                         int timeoutMs) {
    QByteArray wire = command;
    if (appendCr) wire += '\r';
    if (awaitResponse) mPort->clearInput();
    mPort->write(wire);
    logSend(QString::fromLatin1(wire));
    if (!awaitResponse) return {};

    pause(300);
    QByteArray response;
    bool announced = false;
    for (int remaining = timeoutMs;;) {
        response += mPort->readAll();
        pause(100);
        remaining -= 100;
        if (remaining < 0) break;
        // A long wait ends early when the download is to stop; the caller finds no answer.
        if (mCancelRequested && !mWaitingFor.isEmpty()) break;
        // A long wait says what it waits for, once it has become long.
        if (!announced && !mWaitingFor.isEmpty() && timeoutMs - remaining >= kAnnounceWaitAfterMs &&
            response.isEmpty()) {
            announced = true;
            emit Waiting(mWaitingFor);
        }
        if (response.contains('\n') || response.contains('\r')) {
            if (response.size() > 1) response.chop(1);
            break;
        }
    }
    logReceive(QString::fromLatin1(response));
    return response;
}

void CFlashBootLoader::setHighSpeed(bool on) {
    if (on == mHighSpeed) return;
    if (on) {
        mSavedSettings = mPort->settings();
        mPort->setSettings(kHighSpeedSettings);
    } else {
        mPort->setSettings(mSavedSettings);
    }
    mHighSpeed = on;
}

void CFlashBootLoader::displayLine(const QByteArray& text, int line, bool clearFirst) {
    const char index = static_cast<char>('0' + qBound(1, line, 8) - 1);
    if (clearFirst) transaction(QByteArray("C") + index, false, true, 500);
    transaction(QByteArray("D") + index + text + '\0', false, true, 500);
}

int CFlashBootLoader::probe() {
    const QByteArray response = transaction("M", true, true, 2000);
    if (contains(response, "*1")) return kProbeApplication;
    if (contains(response, "**")) return kProbeMonitor;
    if (contains(response, "##")) return kProbeLoaderReady;
    // A boot loader left at high speed by an earlier download only hears us there, and what it made of our
    // bytes at the wrong speed may have left it in the middle of a command.
    setHighSpeed(true);
    transaction(kLoaderResync, false, false, 0);
    pause(100);
    const bool ready = contains(transaction("M", true, true, 500), "##");
    // Where it answered is where the rest of the dialogue has to take place.
    if (!ready) setHighSpeed(false);
    return ready ? kProbeLoaderReady : kProbeNoAnswer;
}

void CFlashBootLoader::enterBootMonitor() {
    transaction("XX 4827", true, true, 500);
    transaction("XMon", true, true, 500);
    pause(200);
}

int CFlashBootLoader::bootLoaderVersion(QByteArray* reply) {
    const QByteArray response = transaction("Q", false, true, 2000);
    if (reply) *reply = response;
    if (mUseFBL1) return 100;
    const qsizetype f = response.indexOf("FBL");
    if (f < 0) return 0;
    const qsizetype blank = response.indexOf(' ', f + 5);
    if (blank < 0) return 0;
    const QString number = QString::fromLatin1(response.mid(f + 4, blank - (f + 4)));
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    const QStringList parts = number.split(QLatin1Char('.'));
    // A part of more digits than any version has is no version, and must not overflow the arithmetic.
    const double major = FirmwareFile::lenientNumber(parts[0]);
    const double minor = FirmwareFile::lenientNumber(parts[1]);
    if (!(std::fabs(major) < 1e6) || !(std::fabs(minor) < 1e6)) return 0;
    return static_cast<int>(major) * 100 + static_cast<int>(minor);
}

CFlashBootLoader::InitResult CFlashBootLoader::initialise() {
    int state = probe();
    const int firstState = state;
    if (state == kProbeLoaderReady) return {true, 2};
    if (state == kProbeApplication) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            enterBootMonitor();
            state = probe();
            if (state == kProbeMonitor) break;
        }
    }
    QByteArray versionReply;
    const int version = bootLoaderVersion(&versionReply);
    if (version < 100) {
        // Say which it was: nothing at all, an answer that could not be read (a noisy line), or an old
        // loader.
        if (versionReply.trimmed().isEmpty() && firstState == kProbeNoAnswer)
            problem(
                QStringLiteral("the instrument did not answer, neither its firmware nor its boot loader"));
        else if (versionReply.trimmed().isEmpty())
            problem(
                QStringLiteral("the boot monitor did not answer the question for its boot-loader version"));
        else if (!versionReply.contains("FBL"))
            problem(
                QStringLiteral("the boot monitor's answer to the version query was not readable (\"%1\"); "
                               "the line may be disturbed")
                    .arg(QString::fromLatin1(versionReply.trimmed())));
        else
            problem(QStringLiteral("the boot loader (\"%1\") is not supported")
                        .arg(QString::fromLatin1(versionReply.trimmed())));
        return {false, 0};
    }
    if (version < 200) return {true, 1};

    if (mDisableHighSpeedDownload) {
        transaction("X", false, true, 500);
        displayLine("Mode  ", kLineSpeedMode, false);
    } else {
        if (contains(transaction("Y", false, true, 500), "384")) setHighSpeed(true);
        pause(100);
        displayLine(driverVersionText(), kLineDriverVersion, false);
        displayLine("Mode H", kLineSpeedMode, false);
    }
    if (contains(transaction("M", false, true, 500), "##")) return {true, 2};
    problem(QStringLiteral("the boot loader did not report ready after choosing its line speed"));
    return {false, 0};
}

void CFlashBootLoader::status(qint32 status, int progress) {
    emit DownloadStatus(status, static_cast<qint16>(progress), DLES_NO_ERROR);
}

void CFlashBootLoader::fail(qint32 error) {
    mDownloadError = error;
    emit DownloadStatus(DLST_FAILED, 0, error);
}

void CFlashBootLoader::problem(const QString& text) {
    if (mOutcome.problem.isEmpty()) mOutcome.problem = text;
}

bool CFlashBootLoader::cancelPoint() {
    if (!mCancelRequested) return false;
    mOutcome.cancelled = true;
    problem(QStringLiteral("the download was cancelled"));
    return true;
}

// What arrived while blocks or records were streamed without waiting: the loader only speaks to complain. A
// complaint that comes after the last block would otherwise be thrown away with the next command's input.
bool CFlashBootLoader::lateComplaint(const char* pass) {
    const QByteArray complaint = mPort->readAll();
    if (complaint.isEmpty()) return false;
    logReceive(QString::fromLatin1(complaint));
    problem(QStringLiteral("the boot loader complained during the %1: \"%2\"")
                .arg(QLatin1String(pass), QString::fromLatin1(complaint.trimmed())));
    return true;
}

// Whether the instrument runs the new firmware after "R": a refusal fails; no answer at all is no proof, so
// the application then has to answer a probe the way only it does.
bool CFlashBootLoader::confirmStart(const QByteArray& response, const char* refusal) {
    if (contains(response, refusal)) {
        problem(QStringLiteral("the instrument refused to start the new firmware: \"%1\"")
                    .arg(QString::fromLatin1(response.trimmed())));
        return false;
    }
    if (!response.isEmpty() || contains(transaction("M", true, true, 2000), "*1")) return true;
    problem(QStringLiteral("the instrument did not confirm that it started the new firmware"));
    return false;
}

// ---- the download ---------------------------------------------------------------------------

bool CFlashBootLoader::Download(const QString& FileName) {
    mOutcome = {};
    mCancelRequested = false;
    mWaitingFor.clear();
    auto eraseImage = qScopeGuard([this] { mImage.erase(); });
    const bool ran = guarded("Download", [&] { downloadImage(FileName); });
    if (!ran) problem(QStringLiteral("the line to the instrument failed (%1)").arg(mLastErrorText));
    // A run that saw the new firmware start has succeeded, whatever the line did afterwards.
    mOutcome.ok = mOutcome.flash == DownloadOutcome::Flash::Started;
    if (mOutcome.ok) mOutcome.problem.clear();
    return mOutcome.ok;
}

void CFlashBootLoader::downloadImage(const QString& FileName) {
    status(DLST_CHECK_FILE, 0);
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
        problem(QStringLiteral("the firmware file \"%1\" was not found").arg(FileName));
        fail(DLES_FILE_NOT_FOUND);
        return;
    }
    // The image checked here is the one written: the file is not read again.
    qint32 type = FT_UNKNOWN, size = 0;
    QDateTime date;
    QString application;
    float version = 0;
    bool valid = false;
    const bool read = guarded("GetFileInformation",
                              [&] { valid = inspectFile(FileName, type, size, date, application, version); });
    if (!valid) {
        problem(read ? QStringLiteral("\"%1\" cannot be written: %2").arg(FileName, mFileProblem.text())
                     : QStringLiteral("the firmware file could not be read (%1)").arg(mLastErrorText));
        fail(DLES_INVALID_FILE);
        return;
    }
    mImageEnd = mImage.highestUsedAddress() + 1;
    if (cancelPoint()) return;
    status(DLST_INIT_MONITOR, 0);
    const InitResult init = initialise();
    if (!init.ok) {
        fail(DLES_FBL_NOT_SUPPORTED);
        return;
    }
    mOutcome.generation = init.generation;
    if (cancelPoint()) return;
    const bool done = init.generation == 1 ? downloadGeneration1() : downloadGeneration2();
    if (done) status(DLST_COMPLETE, 0);
}

// ---- generation 2: raw blocks behind an address, flash checksum -----------------------------

bool CFlashBootLoader::eraseGeneration2() {
    if (!contains(transaction("M", true, true, 2000), "##")) {
        problem(QStringLiteral("the boot loader did not answer before erasing"));
        return false;
    }
    mOutcome.flash = DownloadOutcome::Flash::Erased;
    bool erased = false;
    for (int attempt = 1; attempt <= 4 && !erased && !cancelPoint(); ++attempt) {
        mWaitingFor =
            QStringLiteral("the boot loader to erase the flash (up to 30 s, attempt %1 of 4)").arg(attempt);
        const QByteArray response = transaction("EA", true, true, 30000);
        mWaitingFor.clear();
        erased = contains(response, "#0");
        // A loader that does not even answer a probe any more will not erase on the next attempt either.
        if (!erased && response.isEmpty() && !contains(transaction("M", true, true, 2000), "##")) break;
    }
    if (!erased) {
        problem(QStringLiteral("the boot loader did not confirm erasing the flash"));
        return false;
    }
    mPort->clearInput();
    const QByteArray blank = transaction("B", true, true, 2500);
    if (blank.isEmpty()) {
        problem(QStringLiteral("the boot loader did not answer the blank check"));
        return false;
    }
    if (contains(blank, "not")) {
        problem(QStringLiteral("the flash is not blank after erasing"));
        return false;
    }
    return true;
}

bool CFlashBootLoader::downloadGeneration2() {
    status(DLST_ERASE_FLASH, 0);
    if (!eraseGeneration2()) {
        fail(DLES_FLASH_NOT_ERASED);
        return false;
    }
    if (cancelPoint()) return false;
    status(DLST_INIT_DOWNLOAD, 0);
    const qint32 highest = mImageEnd - 1;
    bool written = false;
    if (!contains(transaction("M", true, true, 2000), "##"))
        problem(QStringLiteral("the boot loader did not answer after erasing"));
    else if (highest < FirmwareImage::kMainPassStart)
        problem(QStringLiteral("the image ends before 0x4010"));
    else
        written = writePass(BlockProtocol::kGeneration2, FirmwareImage::kMainPassStart,
                            highest - FirmwareImage::kMainPassStart, false);
    if (!written) {
        fail(DLES_COMMUNICATION_ERROR);
        return false;
    }
    // The head block makes the application runnable, so it goes only onto a flash proven good without it.
    if (checkFlash(0)) {
        mOutcome.flash = DownloadOutcome::Flash::Written;
        writePass(BlockProtocol::kGeneration2, FirmwareImage::kApplicationStart,
                  FirmwareImage::kHeadBlockSize, true);
    }
    // The display shows a failed checksum; the caller learns of it from the result.
    if (!checkFlash(1)) return false;
    mOutcome.verified = true;
    const QByteArray started = transaction("R", false, true, 150);
    // Confirmed by the instrument: whatever the line does from here on cannot undo the update.
    if (!started.isEmpty() && !contains(started, "#1")) mOutcome.flash = DownloadOutcome::Flash::Started;
    // The application runs at the normal speed; the port follows it there.
    if (!contains(started, "#1")) setHighSpeed(false);
    if (!confirmStart(started, "#1")) return false;
    mOutcome.flash = DownloadOutcome::Flash::Started;
    return true;
}

bool CFlashBootLoader::checkFlash(int pass) {
    status(DLST_CHECK_FLASH, pass);
    std::optional<qint64> end;
    if (contains(transaction("M", true, true, 2000), "##")) {
        const QByteArray info = transaction("I", true, true, 500);
        const QList<QByteArray> fields = info.split(',');
        bool ok = false;
        if (info.startsWith('I') && fields.size() > 5) {
            const qint64 value = fields[5].trimmed().toLongLong(&ok, 16);
            if (ok) end = value;
        }
    }
    // Pass 0 comes before the head block is written: the flash still holds erased bytes there.
    const QByteArray head = mImage.bytes(FirmwareImage::kApplicationStart, FirmwareImage::kHeadBlockSize);
    if (pass == 0)
        mImage.store(FirmwareImage::kApplicationStart,
                     QByteArray(FirmwareImage::kHeadBlockSize, FirmwareImage::kErased));
    // The instrument's checksum covers only what it says it holds: blocks lost at the end would go unseen, so
    // what it holds has to reach the end of the image.
    std::optional<qint32> local;
    if (!end || *end <= FirmwareImage::kApplicationStart || *end > FirmwareImage::kSize)
        problem(QStringLiteral("the boot loader did not tell how far the flash is written"));
    else if (*end < mImageEnd)
        problem(
            QStringLiteral("the flash is written only up to 0x%1, the image reaches 0x%2: blocks were lost")
                .arg(*end, 5, 16, QLatin1Char('0'))
                .arg(mImageEnd, 5, 16, QLatin1Char('0')));
    else
        local = mImage.checksum(FirmwareImage::kApplicationStart,
                                qint32(*end) - FirmwareImage::kApplicationStart);
    mImage.store(FirmwareImage::kApplicationStart, head);

    const std::optional<qint64> instrument = hexAfter0x(transaction("Z", true, true, 2500));
    const bool equal = local && instrument && *local == *instrument;
    if (local && !instrument) problem(QStringLiteral("the boot loader did not report the flash checksum"));
    if (local && instrument && !equal)
        problem(QStringLiteral("the flash checksum 0x%1 does not match the image's 0x%2")
                    .arg(*instrument, 4, 16, QLatin1Char('0'))
                    .arg(*local, 4, 16, QLatin1Char('0')));
    displayLine("CRC " + QByteArray::number(instrument.value_or(0)) + (equal ? " ok" : " failed"),
                kLineChecksum, true);
    return equal;
}

// ---- generation 1: S-record lines ------------------------------------------------------------

bool CFlashBootLoader::eraseGeneration1Once() {
    mWaitingFor = QStringLiteral("the boot loader to get ready for erasing (up to 5 s)");
    transaction("P", true, true, 5000);
    mWaitingFor.clear();
    pause(500);
    mOutcome.flash = DownloadOutcome::Flash::Erased;
    mWaitingFor = QStringLiteral("the boot loader to erase the flash (up to 30 s)");
    const QByteArray response = transaction("LP3X443333536760788299V8", true, true, 30000);
    mWaitingFor.clear();
    if (contains(response, "S9")) waitForPrompt();
    return contains(response, "Code: 0");
}

void CFlashBootLoader::waitForPrompt() {
    const qint64 start = mClock->elapsedMs();
    do {
        const QByteArray response = transaction("SS9", true, true, 2500);
        mClock->processEvents();
        if (contains(response, "##") || contains(response, "**")) return;
    } while (mClock->elapsedMs() - start <= 3000);
}

bool CFlashBootLoader::downloadGeneration1() {
    status(DLST_ERASE_FLASH, 0);
    bool erased = false;
    for (int attempt = 0; attempt < 3 && !erased && !cancelPoint(); ++attempt)
        erased = eraseGeneration1Once();
    if (!erased) {
        problem(QStringLiteral("the boot loader did not confirm erasing the flash"));
        fail(DLES_FLASH_NOT_ERASED);
        return false;
    }
    if (cancelPoint()) return false;
    status(DLST_INIT_DOWNLOAD, 0);
    const qint32 highest = mImageEnd - 1;
    bool written = false;
    if (highest < FirmwareImage::kMainPassStart) {
        problem(QStringLiteral("the image ends before 0x4010"));
    } else if (writePass(BlockProtocol::kGeneration1, FirmwareImage::kMainPassStart,
                         highest - FirmwareImage::kMainPassStart, false)) {
        mOutcome.flash = DownloadOutcome::Flash::Written;
        written = writePass(BlockProtocol::kGeneration1, FirmwareImage::kApplicationStart,
                            FirmwareImage::kHeadBlockSize, true);
    }
    if (!written) {
        fail(DLES_COMMUNICATION_ERROR);
        return false;
    }
    if (!confirmStart(transaction("R", false, true, 150), "not")) return false;
    mOutcome.flash = DownloadOutcome::Flash::Started;
    return true;
}

// ---- a pass of blocks, for both generations ------------------------------------------------

bool CFlashBootLoader::setAddress(qint32 address) {
    QByteArray command = "A";
    command += static_cast<char>((address >> 16) & 0xFF);
    command += static_cast<char>((address >> 8) & 0xFF);
    command += static_cast<char>(address & 0xFF);
    const QByteArray response = transaction(command, true, true, 500);
    const bool confirmed = contains(response, "0x0") && hexAfter0x(response) == address;
    pause(50);
    if (!confirmed)
        problem(QStringLiteral("the boot loader did not confirm the address 0x%1")
                    .arg(address, 6, 16, QLatin1Char('0')));
    return confirmed;
}

void CFlashBootLoader::sendBlock(const BlockProtocol& protocol, qint32 address) {
    const QByteArray data = mImage.bytes(address, kBlockSize);
    switch (protocol.block) {
        case BlockProtocol::Block::Raw:
            mPort->write("Q");
            logSend(QStringLiteral("Q"));
            mPort->write(data);
            logSend(hexTrace(data));
            break;
        case BlockProtocol::Block::SRecord:
            transaction(FirmwareFile::sRecordLine16(address, data).toLatin1(), true, false, 0);
            break;
    }
}

// The blocks from `address` on, `length` / 16 + 1 of them, streamed without waiting: the loader acknowledges
// nothing while it takes them, and anything it sends is a complaint. A silent pass (the head block) reports
// no progress and no failure of its own.
bool CFlashBootLoader::writePass(const BlockProtocol& protocol, qint32 address, qint32 length, bool silent) {
    const int blocks = length / kBlockSize + 1;
    if (protocol.setsAddress && !setAddress(address)) return false;
    const bool display = !silent && protocol.showsOnDisplay;
    if (display) displayLine("Prog: Download  ", kLineProgramming, true);
    mPort->clearOutput();
    mPort->clearInput();
    pause(1000);
    if (protocol.wakeCommand) {
        transaction(protocol.wakeCommand, false, true, 2000);
        mPort->clearOutput();
        mPort->clearInput();
        pause(1000);
    }
    if (!silent) status(DLST_DOWNLOAD, 0);

    bool failed = false;
    for (int block = 1; block <= blocks; ++block) {
        if (!silent && cancelPoint()) {
            failed = true;
            break;
        }
        sendBlock(protocol, address);
        address += kBlockSize;
        if (mPort->bytesWaiting() > 0) {
            failed = true;
            break;
        }
        if (!silent && block % kProgressEvery == 1) {
            status(DLST_DOWNLOAD, percent(block, blocks));
            mClock->processEvents();
        }
    }
    pause(protocol.settleMs);
    if (lateComplaint(silent ? "head block" : "download")) failed = true;
    if (failed) {
        mPort->clearInput();
        if (!silent) fail(DLES_COMMUNICATION_ERROR);
        if (display) displayLine("Prog: Failed    ", kLineProgramming, true);
        return false;
    }
    if (protocol.endRecord) {
        const QByteArray end = transaction(protocol.endRecord, true, true, 2000);
        // Nothing acknowledges the records themselves; an instrument silent at the end record has not taken
        // them, and reporting success would leave it without firmware.
        if (end.isEmpty()) {
            problem(QStringLiteral("the boot loader did not answer the end record"));
            if (!silent) fail(DLES_COMMUNICATION_ERROR);
            return false;
        }
        if (contains(end, "S9")) waitForPrompt();
    }
    if (!silent) status(DLST_DOWNLOAD, 100);
    if (display) displayLine("Prog: Finished  ", kLineProgramming, true);
    return true;
}

// ---- boot-loader version --------------------------------------------------------------------

QString CFlashBootLoader::GetVersion() {
    QString version;
    guarded("GetVersion", [&] {
        QByteArray kept;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QByteArray response = transaction("GV F", true, true, 500);
            // Only blanks are trimmed: the line structure carries the version text.
            while (response.startsWith(' ')) response.remove(0, 1);
            while (response.endsWith(' ')) response.chop(1);
            if (!response.isEmpty()) kept = response;
            if (!kept.startsWith("*7")) break;
        }
        const qsizetype start = kept.indexOf("\r\n\r");
        const qsizetype end = start < 0 ? -1 : kept.indexOf("##", start + 3);
        version = QString::fromLatin1(end < 0 ? kept : kept.mid(start + 3, end - start - 3));
    });
    return version;
}
