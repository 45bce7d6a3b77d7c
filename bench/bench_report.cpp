// The survey evaluation's PDF report of 5,000 records (500 series of ten along a road): evaluating, and
// evaluating plus drawing every page. The goal is under a second for the whole report.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "Evaluation.h"
#include "EvaluationReport.h"

namespace {

// Each block of ten records shares one series time, one hour after the previous block, so 5,000
// records make 500 series. For i = 23: series 2 starts at 09:00, rl = 90 + 851 % 250 = 191, and
// colourCode = 1 + 2 % 2 = 1.
Survey survey(int records) {
    Survey s;
    s.instrument = QStringLiteral("HRV 2600");
    s.serialNumber = QStringLiteral("352100417");
    s.firmware = QStringLiteral("HRV-2600 2.03");
    for (int i = 0; i < records; ++i) {
        SurveyRecord r;
        r.number = i;
        r.seriesTime = QDateTime(QDate(2026, 4, 1), QTime(7, 0)).addSecs(3600 * (i / 10));
        r.seriesTexts = {QStringLiteral("Arnfeld"), QStringLiteral("B 54"), {}, {}, {}, {},
                         QStringLiteral("Randlinie"), QStringLiteral("Süd"), {}, {}};
        r.rl = 90 + (i * 37) % 250;
        r.qd = 100 + (i * 13) % 80;
        r.colourCode = 1 + (i / 10) % 2;
        // Each record lies 0.0009° further south, with a small east offset that repeats every ten
        // records.
        r.position = GeoPoint{51.5 - 0.0009 * i, 7.46 + 0.00005 * (i % 10)};
        s.records.append(r);
    }
    return s;
}

ReportOptions options() {
    // Fixed values, so every run draws the same report.
    return {LNG_ENGLISH, QLocale::c(), QDateTime(QDate(2026, 12, 13), QTime(12, 0)), QStringLiteral("2.2.68")};
}

void evaluate(benchmark::State& state) {
    const Survey s = survey(static_cast<int>(state.range(0)));
    // Dereferences the shipped rule set, so it must exist.
    const RuleSet rules = *RuleSet::shipped(QStringLiteral("en1436"));
    for (auto _ : state) benchmark::DoNotOptimize(evaluateSurvey(s, rules, {}));
}
BENCHMARK(evaluate)->Arg(5000)->Unit(benchmark::kMillisecond);

void report(benchmark::State& state) {
    const Survey s = survey(static_cast<int>(state.range(0)));
    const RuleSet rules = *RuleSet::shipped(QStringLiteral("en1436"));
    qint64 bytes = 0;
    for (auto _ : state) {
        // Evaluation runs inside the timed loop, so the report's time includes it.
        const QByteArray pdf = evaluationReportPdf(evaluateSurvey(s, rules, {}), options());
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    // The size of the last PDF drawn.
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(report)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
    // The report's text needs the GUI library's fonts; nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
