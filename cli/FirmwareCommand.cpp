/*
 * Runs the firmware command's actions. info and convert read a firmware file through the driver's
 * flash boot loader without opening a port. flash writes a file to the instrument, and any other
 * action asks the boot loader for its version. flash first checks the file, then opens the port in
 * whatever state the instrument is in, then checks the model, and only after that starts the
 * download. DownloadDisplay turns the loader's status signals into stderr lines and a progress
 * bar. An InterruptWatch lets a signal cancel the download, and the loader's last outcome decides
 * the closing message and the exit code.
 */
#include <QFileInfo>
#include <QObject>
#include <memory>

#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "FirmwareFile.h"
#include "InterruptWatch.h"
#include "OutputFields.h"
#include "ProgressBar.h"

namespace {

// Names the loader's file type for the "type" field of info. Any value other than the two known
// ones prints as UNKNOWN.
QString fileTypeName(qint32 type) {
    switch (type) {
        case FT_HEX:
            return QStringLiteral("HEX");
        case FT_BIN:
            return QStringLiteral("BIN");
        default:
            return QStringLiteral("UNKNOWN");
    }
}

// Statuses not listed here, such as DLST_FAILED and DLST_COMPLETE, give an empty text. Only the
// flash check puts its progress into the text.
QString statusText(const CliContext& c, qint32 status, int progress) {
    switch (status) {
        case DLST_CHECK_FILE:
            return cliText(c, CliText::CheckingFile);
        case DLST_INIT_MONITOR:
            return cliText(c, CliText::ReachingLoader);
        case DLST_ERASE_FLASH:
            return cliText(c, CliText::ErasingFlash);
        case DLST_INIT_DOWNLOAD:
            return cliText(c, CliText::PreparingDownload);
        case DLST_DOWNLOAD:
            return cliText(c, CliText::WritingFirmware);
        case DLST_CHECK_FLASH:
            return cliText(c, CliText::CheckingFlash, progress);
        default:
            return QString();
    }
}

// The loader's status events on stderr: a line per step, the writing as a progress bar.
class DownloadDisplay {
public:
    // The bar is given a two-space indent, which the bar writes before each of its lines when
    // stderr is no terminal, setting them under the step lines.
    DownloadDisplay(CliContext& c, const CFlashBootLoader& loader)
        : mC(c), mLoader(loader), mBar(c.err, c.errIsTerminal, QStringLiteral("  ")) {}

    void status(qint32 status, int progress) {
        // While the writing goes on, each further DLST_DOWNLOAD event only moves the bar, and no
        // new line is printed.
        if (status == DLST_DOWNLOAD && mLastStatus == DLST_DOWNLOAD) return bar(progress);
        mBar.end();
        // The end, good or bad, is told once by end(), from the loader's outcome.
        const bool last = status == DLST_FAILED || status == DLST_COMPLETE;
        // A step's line is printed once, when the status changes. DLST_CHECK_FLASH is the
        // exception: it is printed on every event because its text carries the progress. For
        // example, DOWNLOAD(0), DOWNLOAD(40), CHECK_FLASH(10), CHECK_FLASH(20) gives one writing
        // line with a bar that reaches 40 %, then two checking lines.
        if (!last && (status != mLastStatus || status == DLST_CHECK_FLASH)) {
            mC.err << statusText(mC, status, progress) << '\n';
            if (status == DLST_DOWNLOAD) bar(progress);
        }
        // Updated for the final statuses as well, so any later event counts as a change.
        mLastStatus = status;
        mC.err.flush();
    }

    // Ends a bar drawn in place before the message, so the message does not overwrite the bar.
    void waiting(const QString& what) {
        mBar.end();
        mC.err << cliText(mC, CliText::WaitingFor, what) << '\n';
        mC.err.flush();
    }

    void end() {
        mBar.end();
        const DownloadOutcome& outcome = mLoader.lastOutcome();
        // Prints the outcome's message as it stands on success; on failure the message is wrapped
        // in the Failed text.
        mC.err << (outcome.ok ? outcome.message() : cliText(mC, CliText::Failed, outcome.message())) << '\n';
        mC.err.flush();
    }

private:
    // progress is a percentage, so the total is always 100.
    void bar(int progress) { mBar.show(progress, 100, QStringLiteral("%1 %").arg(progress)); }

    CliContext& mC;
    const CFlashBootLoader& mLoader;
    ProgressBar mBar;
    qint32 mLastStatus = -1;
};

// A loader on the driver's port whose traffic reaches the driver's trace and whose failures reach stderr.
std::shared_ptr<CFlashBootLoader> loaderFor(CliContext& c, CDriver& driver,
                                            const ConnectionOptions& connection) {
    // The loader comes back null when the driver has none, and it is returned as it is.
    std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    if (!loader) return loader;
    // The loader traces only when a trace file was configured, and its traffic is then forwarded
    // to the driver's trace signals.
    loader->setTrace(!connection.traceFile.isEmpty());
    QObject::connect(loader.get(), &CFlashBootLoader::TraceSend, &driver, &CDriver::RaiseTraceSend);
    QObject::connect(loader.get(), &CFlashBootLoader::TraceReceive, &driver, &CDriver::RaiseTraceReceive);
    QObject::connect(loader.get(), &CFlashBootLoader::Error,
                     [&c](qint32 number, const QString& description, const QString& function) {
                         c.err << cliText(c, CliText::DriverError, function, description, number) << '\n';
                         c.err.flush();
                     });
    return loader;
}

// Opens the port in whatever state the instrument is: application, boot monitor or boot loader, even one left
// at its high speed by a download that failed.
bool openForLoader(CliContext& c, CDriver& driver, const ConnectionOptions& connection) {
    QString detected;
    // A wrong or missing firmware still leaves the port usable for the loader, so those statuses
    // count as opened. The answer is whether the port is really open.
    const qint32 status = openInstrument(c, driver, connection, detected, true);
    if (status == OPS_OK || status == OPS_WRONG_FIRMWARE || status == OPS_NO_FIRMWARE)
        return driver.ComPortOpen();
    // Any other status is reported, and the port is closed before returning.
    reportNotReady(c, driver, status, detected);
    driver.ClosePort();
    return false;
}

int info(CliContext& c, const QString& file) {
    // The loader would only say the file is not valid; a file that is not there is told as such.
    if (!QFileInfo::exists(file)) {
        c.err << cliText(c, CliText::FileMissing, file) << '\n';
        return EXIT_FAILED;
    }
    CDriver driver;
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    bool valid = false;
    qint32 type = FT_UNKNOWN, size = 0;
    QDateTime date;
    QString application;
    float version = 0;
    QObject::connect(loader.get(), &CFlashBootLoader::Error,
                     [&c](qint32 n, const QString& d, const QString&) {
                         c.err << cliText(c, CliText::ErrorNumbered, d, n) << '\n';
                     });
    // Fills the out-parameters from the file without touching any port.
    loader->GetFileInformation(file, valid, type, size, date, application, version);
    // Every field is printed even for an invalid file; the reason the file is invalid follows on
    // stderr.
    OutputFields fields;
    fields.add(QStringLiteral("valid"), valid);
    fields.add(QStringLiteral("type"), fileTypeName(type));
    fields.add(QStringLiteral("size"), size);
    fields.add(QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    fields.add(QStringLiteral("application"), application);
    fields.add(QStringLiteral("version"), number7(version));
    fields.print(c.out, jsonOutput(c));
    if (!valid) c.err << cliText(c, CliText::NotFirmwareFile, loader->FileProblem().text()) << '\n';
    return valid ? EXIT_OK : EXIT_FAILED;
}

int convert(CliContext& c, const QString& file) {
    CDriver driver;
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    QString writeFailure;
    QObject::connect(loader.get(), &CFlashBootLoader::Error,
                     [&](qint32 n, const QString& d, const QString& function) {
                         // An error raised inside ConvertToBinaryFile is kept as the write failure
                         // and printed only once the call has failed. Errors from any other
                         // function are printed at once.
                         if (function == QLatin1String("ConvertToBinaryFile"))
                             writeFailure = d;
                         else
                             c.err << cliText(c, CliText::ErrorNumbered, d, n) << '\n';
                     });
    if (!loader->ConvertToBinaryFile(file)) {
        const FirmwareFileProblem problem = loader->FileProblem();
        // The first matching reason is reported: the write failure, then the loader's file
        // problem, then a general "not an S-record" message.
        if (!writeFailure.isEmpty())
            c.err << cliText(c, CliText::NoFileChanged, writeFailure) << '\n';
        else if (!problem.isNone())
            c.err << cliText(c, CliText::NotSRecordOfFamily, file, problem.text()) << '\n';
        else
            c.err << cliText(c, CliText::NotSRecord, file) << '\n';
        return EXIT_FAILED;
    }
    // On success, the name of the binary file is printed on stdout.
    c.out << FirmwareFile::binaryFileName(file) << '\n';
    return EXIT_OK;
}

// Refuses, before the instrument is touched, a file the loader would not write whole.
bool checkFlashFile(CliContext& c, CDriver& driver, const QString& file, QString& application) {
    // Also fills application, the file's application name, which checkModel compares with the
    // instrument. With no loader the check fails without a message.
    const std::shared_ptr<CFlashBootLoader> loader = driver.GetFlashBootLoaderObject();
    if (!loader) return false;
    QObject::connect(loader.get(), &CFlashBootLoader::Error,
                     [&c](qint32 n, const QString& d, const QString&) {
                         c.err << cliText(c, CliText::ErrorNumbered, d, n) << '\n';
                     });
    bool valid = false;
    qint32 type = FT_UNKNOWN, size = 0;
    QDateTime date;
    float version = 0;
    loader->GetFileInformation(file, valid, type, size, date, application, version);
    if (!valid) c.err << cliText(c, CliText::CannotBeWritten, file, loader->FileProblem().text()) << '\n';
    return valid;
}

// The firmware wizard's rule: another model's firmware goes in only when the operator insists.
bool checkModel(CliContext& c, CDriver& driver, const QString& application) {
    const bool firmware = driver.FirmwareAvailable();
    const QString shortVersion = firmware ? driver.GetShortVersion() : QString();
    // When the file does not fit, the instrument is described as its device name followed by its
    // short version in quotes.
    if (FirmwareFile::fitsInstrument(true, application, firmware, shortVersion)) return true;
    const QString instrument =
        QStringLiteral("%1 (\"%2\")").arg(driver.GetDriverInfo(DRI_DEVICE_NAME), shortVersion);
    // --force lets the file through but still prints a warning naming both models.
    if (c.parser.isSet(QStringLiteral("force"))) {
        c.err << cliText(c, CliText::OtherModelForced, application, instrument) << '\n';
        return true;
    }
    c.err << cliText(c, CliText::OtherModelRefused, application, instrument) << '\n';
    return false;
}

int flash(CliContext& c, const ConnectionOptions& connection, const QString& file) {
    // A simulated connection has no port to write to, so this is a usage error.
    if (connection.simulation) {
        c.err << cliText(c, CliText::FlashNeedsPort) << '\n';
        return EXIT_USAGE;
    }
    CDriver driver;
    reportDriverErrors(c, driver);
    QString application;
    // The file is checked before the port is opened, so a bad file never touches the instrument.
    // The model check comes after opening because it needs the instrument's version, and the port
    // is closed when the model is refused.
    if (!checkFlashFile(c, driver, file, application)) return EXIT_FAILED;
    if (!openForLoader(c, driver, connection)) return EXIT_FAILED;
    if (!checkModel(c, driver, application)) {
        driver.ClosePort();
        return EXIT_FAILED;
    }
    const std::shared_ptr<CFlashBootLoader> loader = loaderFor(c, driver, connection);
    loader->setDisableHighSpeedDownload(c.parser.isSet(QStringLiteral("no-high-speed")));
    loader->setUseFBL1(c.parser.isSet(QStringLiteral("fbl1")));
    DownloadDisplay display(c, *loader);
    QObject::connect(
        loader.get(), &CFlashBootLoader::DownloadStatus,
        [&display](qint32 status, qint16 progress, qint32) { display.status(status, progress); });
    QObject::connect(loader.get(), &CFlashBootLoader::Waiting,
                     [&display](const QString& what) { display.waiting(what); });
    // A failing line is part of the outcome's one message; it is not told a second time on its own.
    QObject::disconnect(loader.get(), &CFlashBootLoader::Error, nullptr, nullptr);

    // Ctrl-C or SIGTERM stops the download between blocks; the closing message then says what is left.
    InterruptWatch interrupt([&loader] { loader->cancel(); });
    // Blocks until the download ends, is cancelled or fails.
    const bool ok = loader->Download(file);
    display.end();
    driver.ClosePort();
    if (ok) return EXIT_OK;
    // The shell's convention for a run ended by a signal.
    if (loader->lastOutcome().cancelled && interrupt.signal() != 0) return 128 + interrupt.signal();
    return EXIT_FAILED;
}

int bootLoaderVersion(CliContext& c, const ConnectionOptions& connection) {
    // In simulation there is no boot loader to ask.
    if (connection.simulation) {
        c.err << cliText(c, CliText::SimulationNoLoader) << '\n';
        return EXIT_USAGE;
    }
    CDriver driver;
    reportDriverErrors(c, driver);
    if (!openForLoader(c, driver, connection)) return EXIT_FAILED;
    const QString version = loaderFor(c, driver, connection)->GetVersion();
    driver.ClosePort();
    // An empty answer means the version could not be read, and it is reported as a failure.
    if (version.isEmpty()) {
        c.err << cliText(c, CliText::NoLoaderVersion) << '\n';
        return EXIT_FAILED;
    }
    c.out << version << '\n';
    return EXIT_OK;
}

}  // namespace

// --no-high-speed, --fbl1 and --force are read only by flash, and --json only by info.
QList<QCommandLineOption> firmwareOptions() {
    return {
        {QStringLiteral("no-high-speed"),
         QStringLiteral("flash: keep the line speed (generation-2 boot loaders).")},
        {QStringLiteral("fbl1"),
         QStringLiteral("flash: drive the boot loader as generation 1 whatever it reports.")},
        {QStringLiteral("force"),
         QStringLiteral("flash: write firmware made for another model all the same.")},
        {QStringLiteral("json"), QStringLiteral("info: print what the file holds as one JSON object.")},
    };
}

int firmwareCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    // An absent action reads as an empty string, so it falls through to the boot loader version,
    // like any unknown action.
    const QString action = args.value(0);
    if (action == QLatin1String("info")) return info(c, args[1]);
    if (action == QLatin1String("convert")) return convert(c, args[1]);
    return action == QLatin1String("flash") ? flash(c, connection, args[1])
                                            : bootLoaderVersion(c, connection);
}
