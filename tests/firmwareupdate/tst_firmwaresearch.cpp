// The firmware folder search: which file is offered, from candidates and from a real folder.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CDriver.h"
#include "CFlashBootLoader.h"
#include "FirmwareFixture.h"
#include "FirmwareSearch.h"
#include "LoaderTypes.h"

using namespace LumoraFirmwareUpdate;

namespace {

// Builds a candidate in the aggregate's field order: file name, validity, file type and the
// identification read from the file; a file counts as valid unless the caller says otherwise.
FirmwareCandidate candidate(const char* name, qint32 type, const char* identification, bool valid = true) {
    return {QString::fromLatin1(name), valid, type, QString::fromLatin1(identification)};
}

}  // namespace

// Registers the list type so that QTest can hold it in a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(QList<LumoraFirmwareUpdate::FirmwareCandidate>)

class TestFirmwareSearch : public QObject {
    Q_OBJECT

private slots:
    void best_data() {
        QTest::addColumn<QList<FirmwareCandidate>>("candidates");
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<QString>("expected");
        // The short version of the connected instrument; the rows show that a file of the same
        // model is still offered when older, as with 1.00.
        const QString instrument = QStringLiteral("HRV-F1 1.12");
        QTest::newRow("nothing") << QList<FirmwareCandidate>{} << instrument << true << "";
        QTest::newRow("newest S-record file")
            << QList{candidate("a.a20", FT_HEX, "HRV-F1 1.10"), candidate("b.a20", FT_HEX, "HRV-F1 1.20"),
                     candidate("c.a20", FT_HEX, "HRV-F1 1.15")}
            << instrument << true << "b.a20";
        QTest::newRow("binary preferred at equal version")
            << QList{candidate("a.a20", FT_HEX, "HRV-F1 1.20"), candidate("a.fwb", FT_BIN, "HRV-F1 1.20")}
            << instrument << true << "a.fwb";
        // Version beats file type: 1.30 in S-records wins over a 1.20 binary, while at equal
        // versions the binary wins.
        QTest::newRow("newer S-record file beats the binary")
            << QList{candidate("a.a20", FT_HEX, "HRV-F1 1.30"), candidate("a.fwb", FT_BIN, "HRV-F1 1.20")}
            << instrument << true << "a.a20";
        QTest::newRow("invalid files are skipped")
            << QList{candidate("bad.fwb", FT_BIN, "HRV-F1 9.99", false),
                     candidate("a.a20", FT_HEX, "HRV-F1 1.00")}
            << instrument << true << "a.a20";
        QTest::newRow("other model is skipped")
            << QList{candidate("x.fwb", FT_BIN, "HRV-2600 2.07"), candidate("a.a20", FT_HEX, "HRV-F1 1.00")}
            << instrument << true << "a.a20";
        // An identification with no readable version counts as version 0, and such a file is not
        // offered.
        QTest::newRow("version 0 is no firmware")
            << QList{candidate("zero.fwb", FT_BIN, "HRV-F1 x")} << instrument << true << "";
        // Without firmware the instrument gives no short version; the row expects the HRV file to
        // be chosen while the XYZ one is passed over.
        QTest::newRow("boot monitor takes the family's file")
            << QList{candidate("x.fwb", FT_BIN, "HRV-2600 2.07"), candidate("y.fwb", FT_BIN, "XYZ 3.00")}
            << QString() << false << "x.fwb";
    }
    void best() {
        QFETCH(QList<FirmwareCandidate>, candidates);
        QFETCH(QString, shortVersion);
        QFETCH(bool, firmware);
        QFETCH(QString, expected);
        const FoundFirmware found = FirmwareSearch::best(candidates, shortVersion, firmware);
        QCOMPARE(found.fileName, expected);
        // found() must agree with whether a file name came back.
        QCOMPARE(found.found(), !expected.isEmpty());
    }

    // Real files inspected by the loader: name patterns whatever their case, other files ignored.
    void folder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Each file holds S-records of an image carrying the identification, the form the loader
        // can inspect.
        auto write = [&](const QString& name, const QByteArray& identification) {
            return FirmwareFixture::write(
                dir.filePath(name),
                FirmwareFixture::sRecords(FirmwareFixture::image(identification, 0x4200)));
        };
        QVERIFY(write(QStringLiteral("old.a20"), "HRV-F1 1.10"));
        QVERIFY(write(QStringLiteral("NEW.A20"), "HRV-F1 1.30"));
        // newest.txt carries the highest version but matches neither pattern, so it must not be
        // chosen.
        QVERIFY(write(QStringLiteral("newest.txt"), "HRV-F1 1.90"));
        // broken.fwb matches a pattern but holds no firmware, so the loader's inspection marks it
        // invalid.
        QFile broken(dir.filePath(QStringLiteral("broken.fwb")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not firmware");
        broken.close();

        CDriver driver;
        const auto loader = driver.GetFlashBootLoaderObject();
        // Adapts the loader's file inspection to a candidate, dropping the size, date and version
        // that the search does not take.
        auto inspect = [&](const QString& fileName) {
            FirmwareCandidate c;
            qint32 size = 0;
            QDateTime date;
            float version = 0;
            loader->GetFileInformation(fileName, c.valid, c.type, size, date, c.identification, version);
            return c;
        };
        const FoundFirmware found =
            FirmwareSearch::searchFolder(dir.path() + QLatin1Char('/'), QStringLiteral("*.a20;*.fwb"),
                                         QStringLiteral("HRV-F1 1.12"), true, inspect);
        // NEW.A20 wins with 1.30 over the 1.10 of old.a20, so the upper-case name matched the
        // lower-case pattern; the result is the full path.
        QCOMPARE(found.fileName, QDir(dir.path()).filePath(QStringLiteral("NEW.A20")));
        QCOMPARE(found.identification, QStringLiteral("HRV-F1 1.30"));
        // A folder that does not exist yields nothing rather than an error.
        QVERIFY(!FirmwareSearch::searchFolder(dir.filePath(QStringLiteral("missing")),
                                              QStringLiteral("*.a20;*.fwb"), QStringLiteral("HRV-F1 1.12"),
                                              true, inspect)
                     .found());
    }
};

QTEST_GUILESS_MAIN(TestFirmwareSearch)
#include "tst_firmwaresearch.moc"
