// The database image fed line by line, as it arrives: what it keeps, and whether it ended and arrived whole.

#include <QTest>

#include "ImageBuilder.h"
#include "ImageReception.h"

using B = ImageBuilder;
using Lines = QList<QByteArray>;

// Feeds S-record lines one at a time to an ImageReception that starts with the header "earlier"
// and an optional announced size. It then checks whether reception completed, was damaged or is
// intact, how many bytes were used and which header text was kept.
class TestImageReception : public QObject {
    Q_OBJECT

private slots:
    void reception_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<int>("announced");  // -1: none announced
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<int>("usedSize");
        QTest::addColumn<QString>("header");

        B image;
        // There are 40 bytes of 0x21, so at 8 bytes a line they fill five S2 lines.
        image.fill(40, 0x21);
        const Lines whole = image.sRecords(8);  // S0 "HRV DB", five S2 lines, S8
        const Lines closing{"*0 ok"};
        // "*0 ok" closes reception. With no size announced, a whole image is intact, uses 40 bytes
        // and keeps the S0 text as its header.
        QTest::newRow("whole, closed") << whole + closing << -1 << true << false << true << 40 << "HRV DB";
        QTest::newRow("the size announced")
            << whole + closing << 40 << true << false << true << 40 << "HRV DB";
        // Announcing 48 when 40 arrive still counts as complete and undamaged, but no longer as
        // intact.
        QTest::newRow("another size announced")
            << whole + closing << 48 << true << false << false << 40 << "HRV DB";
        // A time-out reads as an empty line.
        QTest::newRow("silence") << whole.mid(0, 4) + Lines{""} << -1 << false << false << false << 24
                                 << "HRV DB";

        Lines garbled = whole;
        // One hex digit of the second record's data is changed, so that line no longer checks out
        // and the image counts as damaged.
        garbled[2][14] = garbled[2][14] == '0' ? '1' : '0';
        QTest::newRow("garbled line") << garbled + closing << -1 << true << true << false << 40 << "HRV DB";
        Lines lost = whole;
        // Index 2 is the S2 line for bytes 8 to 15. The used size stays 40 because later lines
        // still reach address 40, so a gap shows as damage and not as a smaller image.
        lost.removeAt(2);
        QTest::newRow("lost line") << lost + closing << -1 << true << true << false << 40 << "HRV DB";
        Lines shortLine = whole;
        // Chopping six characters leaves the line shorter than its own count field says.
        shortLine[3].chop(6);
        QTest::newRow("line cut short")
            << shortLine + closing << -1 << true << true << false << 40 << "HRV DB";

        Lines counted = whole;
        // An S5 count line holding 5, the number of data lines, is accepted just before the end
        // record without any damage.
        counted.insert(counted.size() - 1, B::line('5', 5, {}, 2));
        QTest::newRow("record count line")
            << counted + closing << -1 << true << false << true << 40 << "HRV DB";
        Lines end32 = whole;
        // An S7 end record with a 4-byte address closes the image as cleanly as S8 does.
        end32.last() = B::line('7', 0, {}, 4);
        QTest::newRow("32-bit end record")
            << end32 + closing << -1 << true << false << true << 40 << "HRV DB";
        // A 32-bit data line carries bytes that would be missing.
        Lines data32 = whole;
        // The S3 line's 8 bytes at 0x10 end at 24, inside the 40 used, so the used size is
        // unchanged but the image is damaged.
        data32.insert(3, B::line('3', 0x10, QByteArray(8, '\x21'), 4));
        QTest::newRow("32-bit data line")
            << data32 + closing << -1 << true << true << false << 40 << "HRV DB";

        // S1 lines with 2-byte addresses carry 8 bytes at 0 and 4 at 8, and S9 ends them. That
        // makes 12 used, which matches the 12 announced, so the image is intact. With no S0 line,
        // the constructor's header "earlier" stays.
        const Lines sixteenBit{B::line('1', 0, QByteArray(8, '\x22'), 2),
                               B::line('1', 8, QByteArray(4, '\x23'), 2), B::line('9', 0, {}, 2)};
        QTest::newRow("16-bit lines")
            << sixteenBit + closing << 12 << true << false << true << 12 << "earlier";
        // A lone time-out leaves the image incomplete and empty, with the header untouched.
        QTest::newRow("nothing at all") << Lines{""} << -1 << false << false << false << 0 << "earlier";
        // Closing at once with 0 announced is complete and intact.
        QTest::newRow("closed at once") << closing << 0 << true << false << true << 0 << "earlier";
        // What follows the end is no part of the image.
        QTest::newRow("lines after the end")
            << whole.mid(0, 3) + closing + whole.mid(3) << -1 << true << false << true << 16 << "HRV DB";
    }

    void reception() {
        QFETCH(Lines, lines);
        QFETCH(int, announced);
        QFETCH(bool, complete);
        QFETCH(bool, damaged);
        QFETCH(bool, intact);
        QFETCH(int, usedSize);
        QFETCH(QString, header);

        // A negative announced size stands for no announcement.
        ImageReception r(QStringLiteral("earlier"),
                         announced < 0 ? std::nullopt : std::optional<qint32>(announced));
        bool open = true;
        for (const QByteArray& line : lines) {
            const bool more = r.feed(QString::fromLatin1(line));
            // Once ended, it stays ended.
            QVERIFY(open || !more);
            open = open && more;
        }
        // Each row must end reception by its last line, either with the closing line or a
        // time-out.
        QVERIFY(!open);
        QCOMPARE(r.complete(), complete);
        QCOMPARE(r.damaged(), damaged);
        QCOMPARE(r.intact(), intact);
        QCOMPARE(int(r.image().usedSize()), usedSize);
        QCOMPARE(r.headerText(), header);
    }

    // The bytes kept are those of the lines, at their addresses.
    void bytesAtTheirAddresses() {
        B image;
        // Multiplying by 7 and wrapping at 256 gives each of the 100 bytes a value that shows up
        // if it lands at the wrong address.
        for (int i = 0; i < 100; ++i) image.u8(static_cast<quint8>(i * 7));
        ImageReception r;
        // At 16 bytes a line the data takes seven lines, the last holding 4, and every record line
        // must keep reception open.
        for (const QByteArray& line : image.sRecords(16)) QVERIFY(r.feed(QString::fromLatin1(line)));
        // The closing line ends reception, so feed returns false.
        QVERIFY(!r.feed(QStringLiteral("*0 ok")));
        QVERIFY(r.intact());
        QCOMPARE(r.image().bytes().left(r.image().usedSize()), image.bytes);
    }
};

QTEST_GUILESS_MAIN(TestImageReception)
#include "tst_imagereception.moc"
