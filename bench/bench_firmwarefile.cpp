// Loading a 512 KiB S-record firmware file and computing its checksum, side by side with srec_cat doing the
// same (filling the gaps with 0xFF first, CRC-16/CCITT-FALSE), both checked to agree.
//   bench_firmwarefile [SREC_CAT] [RUNS]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CCRC.h"
#include "FirmwareFixture.h"
#include "FirmwareImage.h"
#include "SRecordLoader.h"

namespace {

// Exclusive end of the image: 0x80000 is 524288 bytes, so the data runs from 0 to 0x7FFFF, and the
// checksum goes to this address.
constexpr qint64 kImageEnd = 0x80000;  // data at 0 … 0x7FFFF: 512 KiB

// Takes a copy so that sorting leaves the caller's list alone. It needs at least one value; for an
// even count it returns the upper of the two middle values, and with 11 runs it returns index 5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The loader's way: read the file into the image, then the checksum of the whole flash.
int loaderChecksum(const QString& path) {
    // -1 marks any failure, and no 16-bit checksum (0…0xFFFF) can take that value.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    FirmwareImage image;
    if (!SRecordLoader::load(file, image)) return -1;
    // The checksum covers kImageEnd bytes of the image's data, not just the bytes the file listed.
    return CCRC().CalcCRC(0, qint32(kImageEnd), image.data());
}

int srecCatChecksum(const QString& srecCat, const QString& path) {
    QProcess process;
    // Both bounds go to srec_cat in hex: end is "0x80000" and after is "0x80002", so the crop
    // keeps only the two checksum bytes written at end.
    const QString end = QStringLiteral("0x%1").arg(kImageEnd, 0, 16);
    const QString after = QStringLiteral("0x%1").arg(kImageEnd + 2, 0, 16);
    process.start(srecCat,
                  {path, QStringLiteral("-fill"), QStringLiteral("0xFF"), QStringLiteral("0"), end,
                   QStringLiteral("-crc16-b-e"), end, QStringLiteral("-broken"), QStringLiteral("-crop"), end,
                   after, QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-hex-dump")});
    // A run that exceeds 60 s, or a non-zero exit code, counts as a failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return -1;
    // "00080000: 12 34 ..." — the two checksum bytes, high first.
    const QList<QByteArray> fields = process.readAllStandardOutput().simplified().split(' ');
    // simplified() collapses the dump's whitespace, so the fields are the address and then the
    // bytes; fewer than three fields means no checksum came out.
    if (fields.size() < 3) return -1;
    // Joins the two bytes, high first; for example "12" and "34" give 0x1234.
    return int(fields[1].toUInt(nullptr, 16) << 8 | fields[2].toUInt(nullptr, 16));
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The first argument names srec_cat; without it, the program searches PATH.
    const QString srecCat = args.value(1, QStandardPaths::findExecutable(QStringLiteral("srec_cat")));
    // Eleven runs by default, an odd count, so the median is a single middle value.
    const int runs = args.value(2, QStringLiteral("11")).toInt();
    // Exit code 2 keeps "no tool" apart from a checksum mismatch, which exits with 1.
    if (srecCat.isEmpty()) {
        std::fprintf(stderr, "srec_cat not found (Debian package srecord)\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firmware.a20"));
    QByteArray data;
    // Each byte is (a*7 + a/251) % 255, which is never 0xFF, so no data byte equals the fill. For
    // example, a = 300 gives (2100 + 1) % 255 = 61.
    for (qint64 a = 0; a < kImageEnd; ++a) data.append(static_cast<char>((a * 7 + a / 251) % 255));
    // One block at address 0 covers the whole image.
    const QByteArray text = FirmwareFixture::sRecords({{0, data}}, 32);
    if (!FirmwareFixture::write(path, text)) return 1;
    // srec_cat's own start-up, on a file of one record, to tell it from the work.
    const QString tiny = dir.filePath(QStringLiteral("tiny.a20"));
    if (!FirmwareFixture::write(tiny, FirmwareFixture::sRecords({{0, data.left(16)}}, 32))) return 1;

    std::vector<double> ours, theirs, startUp;
    int ourCrc = -1, theirCrc = -1;
    // Each run times three steps in a fixed order. Only the last run's checksums are kept for the
    // comparison.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        ourCrc = loaderChecksum(path);
        // nsecsElapsed() / 1e6 gives milliseconds.
        ours.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        theirCrc = srecCatChecksum(srecCat, path);
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // The checksum is ignored here; only the time of this call counts.
        srecCatChecksum(srecCat, tiny);
        startUp.push_back(timer.nsecsElapsed() / 1e6);
    }
    const int expected = FirmwareFixture::crc(data);
    std::printf("file %lld bytes, %lld KiB of data, %d runs (median)\n", static_cast<long long>(text.size()),
                static_cast<long long>(kImageEnd / 1024), runs);
    std::printf("checksums: loader 0x%04X, srec_cat 0x%04X, expected 0x%04X\n", ourCrc, theirCrc, expected);
    // srec_cat's time with its start-up taken away; for example, 40 ms minus 15 ms leaves 25 ms of
    // work.
    const double work = median(theirs) - median(startUp);
    std::printf("loader   %8.2f ms\nsrec_cat %8.2f ms, of which %.2f ms start-up and a one-record file\n",
                median(ours), median(theirs), median(startUp));
    std::printf("ratio loader/srec_cat %.3f; without srec_cat's start-up %.3f\n",
                median(ours) / median(theirs), median(ours) / work);
    // Success needs both checksums to match the fixture's; the timings never affect the exit code.
    return ourCrc == expected && theirCrc == expected ? 0 : 1;
}
