// Imports N made-up records (default 100000) into a new archive on SQLite and on a throw-away PostgreSQL
// cluster, imports them again (all present), then reads them back and evaluates them; prints each step's time
// and records per second.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "Archive.h"
#include "ArchiveFixture.h"
#include "Evaluation.h"
#include "Language.h"
#include "PostgresCluster.h"

namespace {

// The rate is records per second from milliseconds, and a zero elapsed time prints 0 instead of
// dividing by zero: 100000 records in 2000 ms gives 50000 records/s.
void report(const char* backend, const char* step, int records, qint64 ms) {
    std::printf("%-10s %-22s %7d records %8lld ms %10.0f records/s\n", backend, step, records,
                static_cast<long long>(ms), ms > 0 ? records * 1000.0 / ms : 0.0);
}

bool run(const char* backend, const QString& url, int count) {
    Archive archive(*ArchiveConnection::parse(url));
    if (!archive.open()) {
        std::fprintf(stderr, "%s: %s\n", backend, qPrintable(archive.lastError()));
        return false;
    }
    const ArchiveDownload download = archiveFixture(0, count);
    QElapsedTimer t;
    t.start();
    // The second import of the same download should add nothing, because a record's key is a
    // digest of its content, so it reports the count found present.
    ArchiveImportResult r = archive.import(download);
    report(backend, "import (new)", r.added, t.elapsed());
    t.restart();
    r = archive.import(download);
    report(backend, "import (all present)", r.present, t.elapsed());
    t.restart();
    // An empty filter asks for every measurement, and only the first group is read back and
    // evaluated.
    const QList<ArchiveDownload> groups = archive.measurements({});
    const qint64 readMs = t.elapsed();
    report(backend, "read back", groups.value(0).records.size(), readMs);
    t.restart();
    Survey survey;
    survey.serialNumber = groups.value(0).serialNumber;
    for (int i = 0; i < groups.value(0).records.size(); ++i) {
        const ArchiveRecord& a = groups[0].records[i];
        // Each record's position becomes its number in the survey, together with the series time
        // and the 15 m flag kept in the archive.
        survey.records << SurveyRecord::fromDatabaseRecord(i, a.record, a.seriesTime, a.is15m);
    }
    QString message;
    const auto rules = loadRuleSet(QStringLiteral("en1436"), LNG_ENGLISH, &message);
    const SurveyEvaluation evaluation = evaluateSurvey(survey, *rules, EvaluationOptions{});
    report(backend, "evaluate", survey.records.size(), t.elapsed());
    std::printf("%-10s %d series evaluated\n", backend, static_cast<int>(evaluation.series.size()));
    // Returns only the second import's success; main ignores the value.
    return r.ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The optional first argument sets the record count, and a non-number gives 0.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    run("sqlite", QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.sqlite")), count);
    // PostgreSQL runs only when a throw-away cluster starts and accepts the database; otherwise
    // the reason is printed and the program still exits with 0.
    PostgresCluster postgres;
    if (!postgres.start() || !postgres.createDatabase(QStringLiteral("bench"))) {
        std::printf("postgresql skipped: %s\n", qPrintable(postgres.errorString()));
        return 0;
    }
    run("postgresql", postgres.url(QStringLiteral("bench")), count);
    return 0;
}
