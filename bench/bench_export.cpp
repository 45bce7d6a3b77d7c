// Writes N generated records through the export run to a workbook or a text file and prints the time
// taken in milliseconds. Memory is measured by the caller (bench/export_vs_openpyxl.py).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

#include "ExportFileRules.h"
#include "ExportRun.h"
#include "Language.h"

namespace {

// Records generated on request, so the source itself holds nothing.
class GeneratedSource : public ExportSource {
public:
    explicit GeneratedSource(int count) : mCount(count) {}
    QString serialNumber() override { return QStringLiteral("352100101"); }
    QString shortVersion() override { return QStringLiteral("HRV-2600 2.03"); }
    QString deviceName() override { return QStringLiteral("HRV 2600"); }
    bool has15mData() override { return false; }
    int recordCount() override { return mCount; }
    // Each field is computed from the record's number alone, so any record can be asked for in any
    // order and nothing is stored.
    void record(int n, DatabaseRecord& r) override {
        r.DateTime =
            QDateTime(QDate(2024, 5, 1).addDays(n / 100), QTime(8, 0).addSecs((n % 100) * 30), Qt::UTC);
        // RL cycles from 150.0 to 179.9 in steps of 0.1 every 300 records, and Qd from 100 to 189
        // every 90 records.
        r.RL = 150.0f + static_cast<float>(n % 300) / 10.0f;
        r.Qd = 100.0f + static_cast<float>(n % 90);
        r.AverageCounter = 1 + n % 5;
        r.Location = QStringLiteral("Arnfeld");
        r.Street = QStringLiteral("Lindenstr. %1").arg(n % 40);
        r.Remark = QStringLiteral("ok");
        r.Operator = QStringLiteral("Pelko");
        r.km = QString::number(n % 120);
        r.Section = QString::number(n % 7);
        r.Line = QStringLiteral("Rand");
        r.Direction = QStringLiteral("Nord");
        r.Typ = QStringLiteral("1");
        r.Standard = QStringLiteral("EN 1436");
        r.GPSB = QStringLiteral("N+47.%1}").arg(10000 + n % 9000);
        r.GPSL = QStringLiteral("O+008.%1}").arg(20000 + n % 9000);
        r.tempC = QString::number(15 + n % 10);
        r.rH = QString::number(40 + n % 30);
    }
    // Removal and refresh do nothing and success is always true, so an export run reading this
    // source sees no failed exchange.
    void removeRecord(int) override {}
    void refresh() override {}
    bool success() override { return true; }

private:
    int mCount;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exactly three arguments are required: the format, the record count and the output file.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: bench_export xlsx|text|gis RECORDS OUTPUT\n");
        return 2;
    }
    GeneratedSource source(args[2].toInt());
    ExportOptions options;
    // Any format word other than "text", including "gis", starts as a workbook; "gis" then takes
    // the format from the output's extension and falls back to GeoPackage.
    options.format = args[1] == QLatin1String("text") ? ExportFormat::Text : ExportFormat::Workbook;
    // A GIS file in the format of the output's extension.
    if (args[1] == QLatin1String("gis"))
        options.format = ExportFileRules::formatForFileName(args[3]).value_or(ExportFormat::GeoPackage);
    options.fileName = args[3];
    options.language = LNG_ENGLISH;
    // The C locale keeps the number formatting independent of the machine's settings.
    options.locale = QLocale::c();
    QElapsedTimer timer;
    timer.start();
    // Only the run is timed, not the setup of the source and the options.
    const ExportResult result = ExportRun(source, options).run();
    const qint64 ms = timer.elapsed();
    if (result.failure != ExportFailure::None) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(result.errorDescription));
        return 1;
    }
    // Only the milliseconds are printed, for the calling script to read.
    std::printf("%lld\n", static_cast<long long>(ms));
    return 0;
}
