#include <QCoreApplication>
#include <QFileInfo>

#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "ConnectionOptions.h"
#include "ExportRun.h"
#include "ExportTexts.h"
#include "FStr.h"

namespace {

// Progress on stderr: a bar redrawn in place on a terminal, a line per tenth otherwise.
class ProgressDisplay {
public:
    ProgressDisplay(QTextStream& err, bool terminal, int language) : mErr(err), mTerminal(terminal), mLanguage(language) {}

    void remaining(qint64 seconds) { mRemaining = seconds; }

    void progress(int done, int count) {
        if (count <= 0) return;
        if (mTerminal) {
            const int width = 30;
            const int filled = static_cast<int>(static_cast<qint64>(done) * width / count);
            mErr << '\r' << '[' << QString(filled, QLatin1Char('#')) << QString(width - filled, QLatin1Char('.')) << "] "
                 << FStr(exportTexts(), mLanguage, 354, done, count) << "  " << remainingText() << "\x1b[K";
            mErr.flush();
            mDrawn = true;
            return;
        }
        const int tenth = static_cast<int>(static_cast<qint64>(done) * 10 / count);
        if (done == count || tenth > mLastTenth) {
            mLastTenth = tenth;
            mErr << FStr(exportTexts(), mLanguage, 354, done, count) << '\n';
            mErr.flush();
        }
    }

    void end() {
        if (mDrawn) mErr << '\n';
        mErr.flush();
    }

private:
    QString remainingText() const {
        if (mRemaining == 0) return {};
        if (mRemaining == 1) return FStr(exportTexts(), mLanguage, 355);
        return FStr(exportTexts(), mLanguage, 356, mRemaining);
    }

    QTextStream& mErr;
    bool mTerminal;
    int mLanguage;
    qint64 mRemaining = 0;
    int mLastTenth = -1;
    bool mDrawn = false;
};

QString plain(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

}  // namespace

QList<QCommandLineOption> exportOptions() {
    return {
        {QStringLiteral("output"), QStringLiteral("export: the measurement file to write."), QStringLiteral("FILE")},
        {QStringLiteral("format"), QStringLiteral("export: xlsx|text (default: from the file's extension)."),
         QStringLiteral("F")},
        {QStringLiteral("gps"), QStringLiteral("export: also write GPS waypoints, pcx5|fugawi."), QStringLiteral("G")},
        {QStringLiteral("fahrenheit"), QStringLiteral("export: temperatures in °F instead of °C.")},
        {QStringLiteral("clear"), QStringLiteral("export: delete the records from the instrument once every file is safely written.")},
    };
}

int exportCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    if (!args.isEmpty()) {
        c.err << "unexpected argument \"" << args.first() << "\"\n";
        return EXIT_USAGE;
    }
    ExportOptions options;
    options.fileName = c.parser.value(QStringLiteral("output"));
    if (options.fileName.isEmpty()) {
        c.err << "export needs --output FILE\n";
        return EXIT_USAGE;
    }
    options.fileName = QFileInfo(options.fileName).absoluteFilePath();
    const QString format = c.parser.value(QStringLiteral("format")).toLower();
    if (format == QLatin1String("text") || (format.isEmpty() && options.fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)))
        options.format = ExportFormat::Text;
    else if (format.isEmpty() || format == QLatin1String("xlsx"))
        options.format = ExportFormat::Workbook;
    else {
        c.err << "--format: expected xlsx|text, got \"" << format << "\"\n";
        return EXIT_USAGE;
    }
    if (c.parser.isSet(QStringLiteral("gps"))) {
        const QString gps = c.parser.value(QStringLiteral("gps")).toLower();
        if (gps == QLatin1String("pcx5")) options.waypoints = WaypointFormat::Pcx5;
        else if (gps == QLatin1String("fugawi")) options.waypoints = WaypointFormat::CommaDelimited;
        else {
            c.err << "--gps: expected pcx5|fugawi, got \"" << gps << "\"\n";
            return EXIT_USAGE;
        }
    }
    options.celsius = !c.parser.isSet(QStringLiteral("fahrenheit"));
    options.clearAfterwards = c.parser.isSet(QStringLiteral("clear"));
    options.language = c.language;

    CDriver driver;
    reportDriverErrors(driver, c.err);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;

    DriverExportSource source(driver);
    ExportRun run(source, options);
    ProgressDisplay display(c.err, c.errIsTerminal, c.language);
    run.onRemaining = [&](qint64 seconds) { display.remaining(seconds); };
    run.onProgress = [&](int done, int count) { display.progress(done, count); };
    const ExportResult result = run.run();
    display.end();
    driver.ClosePort();

    const QString text = plain(ExportRun::resultText(result, c.language));
    if (result.failure != ExportFailure::None) {
        c.err << text << '\n';
        if (options.clearAfterwards) c.err << "No record was deleted from the instrument.\n";
        return EXIT_FAILED;
    }
    if (result.exported > 0 && !result.waypointFileName.isEmpty()) c.err << "waypoints: " << result.waypointFileName << '\n';
    if (options.clearAfterwards && result.count > 0 && !result.cleared) {
        c.out << text << '\n';
        if (result.deletionFailure == DeletionFailure::Unchanged)
            c.err << "The instrument did not delete its records: its database is the same as before.\n";
        else
            c.err << "The instrument stopped answering while its records were being deleted; "
                  << result.deleted << " of " << result.count << " records are known to be deleted.\n";
        c.err << "The exported files are kept.\n";
        return EXIT_FAILED;
    }
    c.out << text << '\n';
    return EXIT_OK;
}
