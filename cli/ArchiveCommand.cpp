#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Archive.h"
#include "CDriver.h"
#include "Cli.h"
#include "CliContext.h"
#include "CliSettings.h"
#include "ConnectionOptions.h"
#include "ExportTexts.h"
#include "FStr.h"
#include "ProgressBar.h"
#include "ReadDownload.h"

QList<QCommandLineOption> archiveOptions() {
    return {
        {QStringLiteral("archive"),
         QStringLiteral("The archive, sqlite:FILE or postgresql://USER@HOST/DB (default: the stored "
                        "ArchiveConnection, else archive.sqlite in the user's data folder)."),
         QStringLiteral("URL")},
        {QStringLiteral("json"), QStringLiteral("JSON instead of tab-separated lines.")},
    };
}

std::optional<ArchiveConnection> chosenArchive(const CliContext& c, QStringList* faults) {
    QString text = c.parser.value(QStringLiteral("archive"));
    const bool given = c.parser.isSet(QStringLiteral("archive"));
    if (!given) text = CliSettings::storedArchiveConnection();
    if (text.isEmpty()) text = ArchiveConnection::defaultText();
    std::optional<ArchiveConnection> connection = ArchiveConnection::parse(text);
    if (!connection && faults)
        *faults << cliText(c, CliText::ArchiveUrl,
                           given ? QStringLiteral("--archive") : QStringLiteral("ArchiveConnection"), text);
    return connection;
}

QStringList archiveFaults(const CliContext& c, const CliAction&) {
    QStringList faults;
    chosenArchive(c, &faults);
    return faults;
}

namespace {

bool openArchive(CliContext& c, Archive& archive) {
    if (archive.open()) return true;
    c.err << cliText(c, CliText::ArchiveUnavailable, archive.connection().displayText(), archive.lastError())
          << '\n';
    return false;
}

int importCommand(CliContext& c, const ConnectionOptions& connection, const ArchiveConnection& where) {
    // The archive first: a download that could go nowhere is not worth the wait.
    Archive archive(where);
    if (!openArchive(c, archive)) return EXIT_FAILED;
    CDriver driver;
    reportDriverErrors(c, driver);
    if (!openForWork(c, driver, connection)) return EXIT_FAILED;
    ArchiveDownload download;
    download.when = SystemClock().now();
    ProgressBar bar(c.err, c.errIsTerminal);
    const bool read = readDownload(driver, download, [&](int done, int count) {
        bar.show(done, count, FStr(exportTexts(), c.language, 354, done, count));
    });
    bar.end();
    const QString failure = read ? QString() : driver.GetResponseText(driver.ResponseCode());
    driver.ClosePort();
    if (!read) {
        c.err << cliText(c, CliText::DatabaseNotRead, failure) << '\n';
        return EXIT_FAILED;
    }
    const ArchiveImportResult result = archive.import(download);
    if (!result.ok) {
        c.err << cliText(c, CliText::ArchiveUnavailable, where.displayText(), result.error) << '\n';
        return EXIT_FAILED;
    }
    c.out << cliText(c, CliText::ArchiveImported, result.added, result.present) << '\n';
    return EXIT_OK;
}

int listCommand(CliContext& c, const ArchiveConnection& where) {
    Archive archive(where);
    if (!openArchive(c, archive)) return EXIT_FAILED;
    const QList<ArchivedInstrument> instruments = archive.instruments();
    const QList<ArchivedDownload> downloads = archive.downloads();
    const QList<ArchivedSeries> series = archive.series();
    if (jsonOutput(c)) {
        QJsonArray i, d, s;
        for (const ArchivedInstrument& x : instruments)
            i.append(QJsonObject{{QStringLiteral("serial"), x.serialNumber},
                                 {QStringLiteral("device"), x.device},
                                 {QStringLiteral("firmware"), x.firmware},
                                 {QStringLiteral("measurements"), x.measurements}});
        for (const ArchivedDownload& x : downloads)
            d.append(QJsonObject{{QStringLiteral("serial"), x.serialNumber},
                                 {QStringLiteral("when"), x.when},
                                 {QStringLiteral("records"), x.recordCount},
                                 {QStringLiteral("added"), x.added}});
        for (const ArchivedSeries& x : series)
            s.append(QJsonObject{{QStringLiteral("serial"), x.serialNumber},
                                 {QStringLiteral("location"), x.texts.value(0)},
                                 {QStringLiteral("street"), x.texts.value(1)},
                                 {QStringLiteral("seriesTime"), x.seriesTime},
                                 {QStringLiteral("first"), x.first},
                                 {QStringLiteral("last"), x.last},
                                 {QStringLiteral("measurements"), x.measurements}});
        c.out << QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("instruments"), i},
                                                             {QStringLiteral("downloads"), d},
                                                             {QStringLiteral("series"), s}})
                                       .toJson());
        return EXIT_OK;
    }
    const QChar tab(u'\t');
    for (const ArchivedInstrument& x : instruments)
        c.out << "instrument" << tab << x.serialNumber << tab << x.device << tab << x.firmware << tab
              << x.measurements << '\n';
    for (const ArchivedDownload& x : downloads)
        c.out << "download" << tab << x.serialNumber << tab << x.when << tab << x.recordCount << tab << x.added
              << '\n';
    for (const ArchivedSeries& x : series)
        c.out << "series" << tab << x.serialNumber << tab << x.texts.value(0) << tab << x.texts.value(1) << tab
              << x.first << tab << x.last << tab << x.measurements << '\n';
    return EXIT_OK;
}

}  // namespace

int archiveCommand(CliContext& c, const ConnectionOptions& connection, const QStringList& args) {
    const std::optional<ArchiveConnection> where = chosenArchive(c);
    if (!where) return EXIT_USAGE;
    const QString form = args.value(0);
    if (form == QLatin1String("import")) return importCommand(c, connection, *where);
    return listCommand(c, *where);
}
