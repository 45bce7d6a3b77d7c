// Decoding speed of the database image: S-record text in, records out.

#include <benchmark/benchmark.h>

#include <QStringList>

#include "DatabaseImage.h"
#include "ImageBuilder.h"
#include "ImageReception.h"

namespace {

using B = ImageBuilder;

// A realistic image: series of ten measurements with texts, positions, calibration entries.
QStringList imageLines(int measurements) {
    B b;
    for (int i = 0; i < measurements; ++i) {
        // The day advances every ten measurements, so each series of ten falls on a day of its
        // own.
        const auto day = static_cast<quint32>(8000 + i / 10);
        if (i % 10 == 0) {
            b.series(B::stamp(day, 3600));
            b.texts(0x03FF, {"Arnfeld", "Lindenstr. 18, Nord", "ok", "Pelko", "10.2", "2", "Rand", "Nord",
                             "1", "EN 1436"});
            // A calibration entry is added at every fifth series, that is, every 50 measurements.
            if (i % 50 == 0) b.calibrationColour(1);
        }
        // Measurements within a series are 30 s apart, starting at the series' own time.
        b.tag(B::Measurement).u16(0x905F).u32(B::stamp(day, 3600 + static_cast<quint32>(i % 10) * 30));
        b.u16(static_cast<quint16>(200 + i % 300)).u16(static_cast<quint16>(100 + i % 90));
        b.text(
             "48.12345\xB0"
             "N")
            .text(
                "11.54321\xB0"
                "E")
            .u8(21)
            .u8(55)
            .u8(3)
            .u8(1)
            .u8(229)
            .u16(0);
    }
    b.end();
    QStringList lines;
    // The builder's S-record lines become text, as the driver would receive them.
    for (const QByteArray& line : b.sRecords()) lines << QString::fromLatin1(line);
    return lines;
}

void decodeImage(benchmark::State& state) {
    const QStringList lines = imageLines(static_cast<int>(state.range(0)));
    qint64 characters = 0;
    // Two is added for each line's CR LF, so bytes processed reflects what a serial line carries.
    for (const QString& line : lines) characters += line.size() + 2;
    for (auto _ : state) {
        // A fresh buffer and header on each iteration make every pass parse from scratch.
        ImageBuffer image;
        QString header;
        for (const QString& line : lines) ParseSRecordLine(line, image, header);
        DecodedImage decoded = DecodeDatabaseImage(image.bytes(), image.usedSize());
        benchmark::DoNotOptimize(decoded.records.size());
        // A decoded count that differs from the measurements built marks the run as failed instead
        // of timing it.
        if (decoded.records.size() != state.range(0)) state.SkipWithError("records lost");
    }
    state.SetBytesProcessed(state.iterations() * characters);
    // kIsRate divides the measurements decoded over all iterations by the elapsed time, giving
    // records per second.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate);
}

// The driver's path: the lines through the reception, which also checks their addresses, then decoded.
void receiveImage(benchmark::State& state) {
    const QStringList lines = imageLines(static_cast<int>(state.range(0)));
    qint64 characters = 0;
    for (const QString& line : lines) characters += line.size() + 2;
    for (auto _ : state) {
        ImageReception reception;
        for (const QString& line : lines) reception.feed(line);
        // A closing status line follows the S-records before the image is taken and checked with
        // intact().
        reception.feed(QStringLiteral("*0 ok"));
        const ImageBuffer& image = reception.image();
        DecodedImage decoded = DecodeDatabaseImage(image.bytes(), image.usedSize());
        benchmark::DoNotOptimize(decoded.records.size());
        if (!reception.intact() || decoded.records.size() != state.range(0))
            state.SkipWithError("records lost");
    }
    state.SetBytesProcessed(state.iterations() * characters);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                     benchmark::Counter::kIsRate);
}

}  // namespace

// Each benchmark runs with 5000 and with 50000 measurements, reported in milliseconds.
BENCHMARK(decodeImage)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(receiveImage)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
