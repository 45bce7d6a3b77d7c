// A full export, with and without clearing, from the virtual instrument paced like a serial line, for both
// firmware generations side by side, against what the line itself needs. The line-rate minimum is the
// characters that crossed the line (10 bits each at the baud rate), counted in the driver's trace: every
// command with its terminator, every reply line with its CR LF.
//   bench_exportline DEVSIM [RECORDS] [BAUD] [SERIES]
// RECORDS measurements (default 2000) at BAUD (default 19200); the newer instrument's clearing run holds them
// in SERIES series (default 50).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "CDriver.h"
#include "ExportRun.h"
#include "Language.h"

namespace {

struct Devsim {
    QProcess process;
    QString port;
    bool start(const QString& program, const QStringList& arguments) {
        process.start(program, arguments);
        if (!process.waitForStarted()) return false;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000)) return false;
        port = QString::fromLocal8Bit(process.readLine().trimmed()).mid(6);
        return !port.isEmpty();
    }
    ~Devsim() {
        process.terminate();
        process.waitForFinished();
    }
};

// The generated database regrouped into `series` series of equal size: an instrument that deletes a whole
// series per command, with fewer and longer series than the generator makes.
bool writeSeries(const QString& devsim, int records, int series, const QString& fileName) {
    const QString generated = fileName + QStringLiteral(".generated");
    {
        Devsim sim;
        if (!sim.start(devsim, {QStringLiteral("--generate"), QString::number(records),
                                QStringLiteral("--write-records"), generated}))
            return false;
    }
    QFile in(generated);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QJsonArray generatedSeries =
        QJsonDocument::fromJson(in.readAll()).object().value("series").toArray();
    QJsonArray measurements;
    for (const QJsonValue& s : generatedSeries)
        for (const QJsonValue& m : s.toObject().value("measurements").toArray()) measurements.append(m);
    QJsonArray grouped;
    const int perSeries = (static_cast<int>(measurements.size()) + series - 1) / series;
    for (int i = 0; i < series && i * perSeries < measurements.size(); ++i) {
        QJsonObject s = generatedSeries.at(i).toObject();
        s.insert("number", i + 1);
        QJsonArray own;
        for (int k = i * perSeries; k < qMin<qsizetype>((i + 1) * perSeries, measurements.size()); ++k)
            own.append(measurements.at(k));
        s.insert("measurements", own);
        grouped.append(s);
    }
    QFile out(fileName);
    return out.open(QIODevice::WriteOnly) &&
           out.write(QJsonDocument(QJsonObject{{"series", grouped}}).toJson()) > 0;
}

// Characters on the line by the command they belong to (its first word; "GD 0" and "GD 1" apart).
struct LineCount {
    QMap<QString, qint64> characters;
    QMap<QString, qint64> replies;  // the instrument's part of them
    QMap<QString, int> commands;
    QString current;
    qint64 total() const {
        qint64 sum = 0;
        for (qint64 c : characters) sum += c;
        return sum;
    }
    // "1x GD 0" counts one exchange of the kind, the average of those seen.
    qint64 of(const QStringList& kinds) const {
        qint64 sum = 0;
        for (const QString& k : kinds) {
            if (k.startsWith(QLatin1String("1x "))) {
                const QString kind = k.mid(3);
                sum += commands.value(kind) > 0 ? characters.value(kind) / commands.value(kind) : 0;
            } else {
                sum += characters.value(k);
            }
        }
        return sum;
    }
};

struct Scenario {
    const char* name;
    QStringList devsim;
    bool clear;
    // The commands whose exchanges make the line-rate minimum the run is measured against, besides the
    // opening, which counts as measured.
    QStringList minimum;
    // The commands of the step measured on its own (reading or deleting), for the older instrument.
    QStringList readingCommands;
    QStringList deletingCommands;
};

int runScenario(const QString& devsimPath, const Scenario& s, int baud, const QString& folder) {
    Devsim sim;
    if (!sim.start(devsimPath, s.devsim + QStringList{QStringLiteral("--baud"), QString::number(baud)})) {
        std::fprintf(stderr, "%s: cannot start the virtual instrument\n", s.name);
        return 1;
    }
    CDriver driver;
    driver.setComPort(sim.port);
    driver.setComBaud(baud);
    driver.setTrace(true);
    LineCount line;
    QObject::connect(&driver, &CDriver::TraceSend, [&](const QString& d) {
        line.current = d.startsWith(QLatin1String("GD")) ? d : d.section(QLatin1Char(' '), 0, 0);
        line.characters[line.current] += d.size() + 1;
        ++line.commands[line.current];
    });
    QObject::connect(&driver, &CDriver::TraceReceive, [&](const QString& d) {
        line.characters[line.current] += d.size() + 2;
        line.replies[line.current] += d.size() + 2;
    });

    QElapsedTimer timer;
    timer.start();
    if (driver.OpenPort() != OPS_OK) {
        std::fprintf(stderr, "%s: cannot open the virtual instrument\n", s.name);
        return 1;
    }
    const double opening = timer.nsecsElapsed() / 1e9;
    const LineCount afterOpening = line;
    line.characters.clear();
    line.replies.clear();
    line.commands.clear();

    ExportOptions options;
    options.fileName = folder + QStringLiteral("/") + QString::fromLatin1(s.name) + QStringLiteral(".xlsx");
    options.clearAfterwards = s.clear;
    options.language = LNG_ENGLISH;
    DriverExportSource source(driver);
    ExportRun run(source, options);
    double readingStart = -1, deletingStart = -1;
    run.onProgress = [&](int done, int) {
        if (done == 0) readingStart = timer.nsecsElapsed() / 1e9;
    };
    run.onDeletion = [&](int done, int) {
        if (done == 0) deletingStart = timer.nsecsElapsed() / 1e9;
    };
    const ExportResult result = run.run();
    const double total = timer.nsecsElapsed() / 1e9;
    driver.ClosePort();
    if (result.failure != ExportFailure::None || (s.clear && !result.cleared)) {
        std::fprintf(stderr, "%s: the export failed\n", s.name);
        return 1;
    }

    auto seconds = [baud](qint64 characters) { return characters * 10.0 / baud; };
    const double minimum = opening + seconds(line.of(s.minimum));
    QStringList counts;
    for (auto it = line.commands.cbegin(); it != line.commands.cend(); ++it)
        counts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    std::printf("%-18s records %5d  %6.1f s  (opening %.2f s)  commands: %s\n", s.name, result.count, total,
                opening, qPrintable(counts.join(QLatin1String(", "))));
    std::printf("%-18s line: %lld characters after opening (%.1f s), opening %lld\n", "",
                static_cast<long long>(line.total()), seconds(line.total()),
                static_cast<long long>(afterOpening.total()));
    std::printf("%-18s against opening + %s at line rate (%.1f s): ratio %.3f\n", "",
                qPrintable(s.minimum.join(QLatin1String(" + "))), minimum, total / minimum);
    // The virtual instrument takes what the host sends as it comes and paces only its replies, so a step
    // of short commands and short replies can beat the minimum of both; the replies alone bound it from
    // below.
    auto step = [&](const char* what, double time, const QStringList& kinds) {
        qint64 replies = 0;
        for (const QString& k : kinds) replies += line.replies.value(k);
        const double least = seconds(line.of(kinds));
        std::printf(
            "%-18s %s %.1f s against %s at line rate %.1f s: ratio %.3f (replies alone %.1f s: %.3f)\n", "",
            what, time, qPrintable(kinds.join(QLatin1String(" + "))), least, time / least, seconds(replies),
            time / seconds(replies));
    };
    if (!s.readingCommands.isEmpty())
        step("reading", (deletingStart > 0 ? deletingStart : total) - readingStart, s.readingCommands);
    if (!s.deletingCommands.isEmpty() && deletingStart > 0)
        step("deleting", total - deletingStart, s.deletingCommands);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_exportline DEVSIM [RECORDS] [BAUD] [SERIES]\n");
        return 2;
    }
    const QString devsim = args[1];
    const int records = args.value(2, QStringLiteral("2000")).toInt();
    const int baud = args.value(3, QStringLiteral("19200")).toInt();
    const int series = args.value(4, QStringLiteral("50")).toInt();
    QTemporaryDir folder;
    const QString seriesFile = folder.filePath(QStringLiteral("series.json"));
    if (!writeSeries(devsim, records, series, seriesFile)) {
        std::fprintf(stderr, "cannot write the database of %d series\n", series);
        return 1;
    }
    std::printf("%d records, %d baud; the clearing run of the newer instrument holds them in %d series\n",
                records, baud, series);
    const QString n = QString::number(records);
    const Scenario scenarios[] = {
        {"gen2 export", {"--model", "2600", "--generate", n}, false, {"GD 1"}, {}, {}},
        {"gen2 export+clear",
         {"--model", "2600", "--records", seriesFile},
         true,
         {"GD 1", "CD", "1x GD 0"},
         {},
         {}},
        {"gen1 export", {"--model", "2100", "--generate", n}, false, {"DS", "GM"}, {"GM"}, {}},
        {"gen1 export+clear",
         {"--model", "2100", "--generate", n},
         true,
         {"DS", "GM", "CM", "PM"},
         {"GM"},
         {"CM", "PM"}},
    };
    for (const Scenario& s : scenarios)
        if (runScenario(devsim, s, baud, folder.path()) != 0) return 1;
    return 0;
}
