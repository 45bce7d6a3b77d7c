#pragma once

#include <QDateTime>

#include "ArchiveDownload.h"

// Downloads made up for the archive's tests and benchmarks: `count` records from `first` on, ten to a series,
// every third without a position; the same number always gives the same record.
inline ArchiveRecord archiveFixtureRecord(int n) {
    ArchiveRecord a;
    DatabaseRecord& r = a.record;
    r.DateTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)).addSecs(n);
    r.RL = 150 + (n % 97);
    r.Qd = 120 + (n % 31);
    r.AverageCounter = 1 + n % 5;
    r.Location = QStringLiteral("Strecke %1").arg(n / 10);
    r.Street = QStringLiteral("B 54");
    r.Operator = QStringLiteral("Müller");
    r.km = QString::number(n / 10);
    if (n % 3 != 0) {
        r.GPSB = QStringLiteral("N+%1°").arg(50.5 + n * 1e-5, 0, 'f', 5);
        r.GPSL = QStringLiteral("O+%1°").arg(7.25 + n * 1e-5, 0, 'f', 5);
    }
    r.tempC = QStringLiteral("21.5");
    r.rH = QStringLiteral("55");
    r.Color = QStringLiteral("1");
    a.seriesTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0)).addSecs((n / 10) * 10);
    a.is15m = false;
    return a;
}

inline ArchiveDownload archiveFixture(int first, int count,
                                      const QString& serial = QStringLiteral("352100101")) {
    ArchiveDownload d;
    d.serialNumber = serial;
    d.device = QStringLiteral("HRV 2600");
    d.firmware = QStringLiteral("HRV-F2 2.03");
    d.when = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0));
    d.records.reserve(count);
    for (int n = first; n < first + count; ++n) d.records.append(archiveFixtureRecord(n));
    return d;
}
