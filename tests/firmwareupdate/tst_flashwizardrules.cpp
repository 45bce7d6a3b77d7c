// The firmware wizard's decisions without a window: where Next and Back lead, the buttons per page, version
// numbers, the downgrade warning, the fit check, the server's file names and the download display.

#include <QTest>

#include "LoaderTypes.h"
#include "WizardRules.h"

using namespace LumoraFirmwareUpdate;

// Drives the wizard's rule functions directly through data-driven Qt Test rows, so each decision
// is checked without a window. Each *_data slot fills a table whose columns the matching slot
// reads back by name with QFETCH or compares against with QTEST, so names and types must match
// exactly. The metatype declaration lets FirmwareSource values be stored as test data.
Q_DECLARE_METATYPE(LumoraFirmwareUpdate::FirmwareSource)

class TestFlashWizardRules : public QObject {
    Q_OBJECT

private slots:
    // Columns: the page shown, whether the instrument runs firmware, the chosen source, and the
    // expected NextStep fields. Without firmware the welcome page skips page 2 for page 3 and asks
    // to point the chooser at the output path. Leaving page 4 then goes to page 6 and resets the
    // download line, whatever the source.
    void next_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<FirmwareSource>("source");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("pointChooser");
        QTest::addColumn<bool>("resetLine");
        const auto existing = FirmwareSource::Existing, other = FirmwareSource::OtherFile,
                   internet = FirmwareSource::Internet;
        QTest::newRow("welcome") << 1 << true << other << 2 << false << false;
        QTest::newRow("firmware page") << 2 << true << other << 3 << false << false;
        QTest::newRow("existing version") << 4 << true << existing << 8 << false << false;
        QTest::newRow("another file") << 4 << true << other << 5 << false << false;
        QTest::newRow("internet") << 4 << true << internet << 7 << false << false;
        QTest::newRow("file chosen") << 5 << true << other << 6 << false << false;
        QTest::newRow("file information") << 6 << true << other << 8 << false << false;
        QTest::newRow("internet result") << 7 << true << internet << 8 << false << false;
        QTest::newRow("checkback") << 8 << true << existing << 9 << false << false;
        QTest::newRow("no firmware: welcome skips its page") << 1 << false << other << 3 << true << false;
        QTest::newRow("no firmware: existing shows the file") << 4 << false << existing << 6 << false << true;
        QTest::newRow("no firmware: another file shows it") << 4 << false << other << 6 << false << true;
        QTest::newRow("no firmware: internet shows the file") << 4 << false << internet << 6 << false << true;
        // From page 6 without firmware the source decides: an existing file goes on to checkback
        // 8, while the internet source still has its page 7 ahead.
        QTest::newRow("no firmware: existing file to checkback")
            << 6 << false << existing << 8 << false << false;
        QTest::newRow("no firmware: internet search follows")
            << 6 << false << internet << 7 << false << false;
    }
    void next() {
        QFETCH(int, current);
        QFETCH(bool, firmware);
        QFETCH(FirmwareSource, source);
        QFETCH(int, expected);
        QFETCH(bool, pointChooser);
        QFETCH(bool, resetLine);
        const NextStep step = WizardRules::next(current, firmware, source);
        QCOMPARE(step.page, expected);
        QCOMPARE(step.pointChooserAtOutputPath, pointChooser);
        QCOMPARE(step.resetDownloadLine, resetLine);
    }

    // With firmware, page 4 returns to 2 rather than 3, passing over the search. Pages 5 to 8 each
    // return to 4, and the download page 9 returns to checkback 8. Without firmware page 2 was
    // never shown, so page 4 returns to welcome.
    void back_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<int>("expected");
        QTest::newRow("firmware page") << 2 << true << 1;
        QTest::newRow("selection skips the search") << 4 << true << 2;
        QTest::newRow("file page") << 5 << true << 4;
        QTest::newRow("file information") << 6 << true << 4;
        QTest::newRow("internet") << 7 << true << 4;
        QTest::newRow("checkback") << 8 << true << 4;
        QTest::newRow("download") << 9 << true << 8;
        QTest::newRow("no firmware: selection to welcome") << 4 << false << 1;
    }
    void back() {
        QFETCH(int, current);
        QFETCH(bool, firmware);
        QFETCH(int, expected);
        QCOMPARE(WizardRules::back(current, firmware), expected);
    }

    // Close captions are compared as raw text ids. Only the finished and error rows turn off Back
    // and Next and make Close the default with the other caption. The search page loses Back only
    // when no firmware runs.
    void buttons_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("closeCaption");
        QTest::addColumn<bool>("closeDefault");
        QTest::newRow("welcome") << 1 << true << false << true << 303 << false;
        QTest::newRow("firmware") << 2 << true << true << true << 303 << false;
        QTest::newRow("search") << 3 << true << true << true << 303 << false;
        QTest::newRow("search without firmware") << 3 << false << false << true << 303 << false;
        QTest::newRow("download") << 9 << true << true << true << 303 << false;
        QTest::newRow("finished") << 10 << true << false << false << 304 << true;
        QTest::newRow("error") << 11 << false << false << false << 304 << true;
    }
    void buttons() {
        QFETCH(int, page);
        QFETCH(bool, firmware);
        const PageButtons b = WizardRules::buttons(page, firmware);
        QTEST(b.back, "back");
        QTEST(b.next, "next");
        // Close is expected enabled on every row, so it has no column of its own.
        QVERIFY(b.close);
        QTEST(b.closeCaption, "closeCaption");
        QTEST(b.closeIsDefault, "closeDefault");
    }

    void pageTexts() {
        QCOMPARE(WizardRules::titleText(1), 311);
        QCOMPARE(WizardRules::descriptionText(3), 422);
        QCOMPARE(WizardRules::titleText(7), 441);
        QCOMPARE(WizardRules::descriptionText(11), 382);
        // Page 12 is past every page the other tests use and must yield 0.
        QCOMPARE(WizardRules::titleText(12), 0);
    }

    // Run a second and third time under German and French settings by CTest.
    void versionNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected");
        // The number may follow the model name after a blank or stand alone, as in the server's
        // text.
        QTest::newRow("identification") << "HRV-F1 1.12" << 1.12f;
        QTest::newRow("server's version, no blank") << "2.10" << 2.10f;
        QTest::newRow("two digits after the point") << "HRV-2600 2.07" << 2.07f;
        QTest::newRow("no number") << "(no information available)" << 0.0f;
        QTest::newRow("empty") << "" << 0.0f;
        // Only a point separates decimals, even where the locale would use a comma. So the comma
        // ends the number, and "1,12" reads as 1.
        QTest::newRow("comma is no decimal separator") << "HRV 1,12" << 1.0f;
    }
    void versionNumber() {
        QFETCH(QString, text);
        QFETCH(float, expected);
        // QCOMPARE on float compares with a relative tolerance, so a parse need not match 2.10f
        // bit for bit. It still tells 1.12 from 1.0.
        QCOMPARE(WizardRules::versionNumber(text), expected);
    }

    void downgrade_data() {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("older");
        QTest::newRow("older") << "HRV-F1 1.12"
                               << "HRV-F1 1.10" << true;
        QTest::newRow("equal") << "HRV-F1 1.12"
                               << "HRV-F1 1.12" << false;
        QTest::newRow("newer") << "HRV-F1 1.12"
                               << "HRV-F1 1.20" << false;
        // Versions are compared as decimal numbers, not part by part. So 1.9 reads as 1.90, which
        // is above 1.12 and is no downgrade.
        QTest::newRow("1.9 is a decimal number above 1.12") << "HRV-F1 1.12"
                                                            << "HRV-F1 1.9" << false;
        QTest::newRow("server version text") << "HRV-2600 2.07"
                                             << "2.10" << false;
    }
    void downgrade() {
        QFETCH(QString, instrument);
        QFETCH(QString, file);
        QTEST(WizardRules::isDowngrade(instrument, file), "older");
    }

    // Columns: whether the file checked out valid, the identification it carries, whether firmware
    // runs, and the instrument's short version. A valid file fits only the same model, even across
    // versions. With only the boot monitor running and no short version known, any valid file
    // fits.
    void fits_data() {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("identification");
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<bool>("fits");
        QTest::newRow("same model") << true << "HRV-F1 1.20" << true << "HRV-F1 1.12" << true;
        QTest::newRow("another family") << true << "HPV-2630 2.00" << true << "HRV-F1 1.12" << false;
        QTest::newRow("invalid file") << false << "HRV-F1 1.20" << true << "HRV-F1 1.12" << false;
        QTest::newRow("boot monitor takes any valid file") << true << "HPV-2630 2.00" << false << "" << true;
    }
    void fits() {
        QFETCH(bool, valid);
        QFETCH(QString, identification);
        QFETCH(bool, firmware);
        QFETCH(QString, shortVersion);
        QTEST(WizardRules::fits(valid, identification, firmware, shortVersion), "fits");
    }

    // Server names must be bare file names: no folder part with either slash, no drive prefix, no
    // line break, and not only blanks or points. A blank inside a name is allowed.
    void plainFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("binary file") << "HRV-F1_120.fwb" << true;
        QTest::newRow("blank inside") << "new firmware.a20" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("point") << "." << false;
        QTest::newRow("two points") << ".." << false;
        QTest::newRow("parent folder") << "../hrv.fwb" << false;
        QTest::newRow("sub folder") << "files/hrv.fwb" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\hrv.fwb" << false;
        QTest::newRow("drive") << "C:hrv.fwb" << false;
        QTest::newRow("line break") << "hrv\n.fwb" << false;
    }
    void plainFileName() {
        QFETCH(QString, name);
        QTEST(WizardRules::isPlainFileName(name), "plain");
    }

    // The wildcards * and ? are refused. A full path is accepted here, unlike in plainFileName.
    void choosableName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("choosable");
        QTest::newRow("name") << "/tmp/hrv.fwb" << true;
        QTest::newRow("asterisk") << "/tmp/*.fwb" << false;
        QTest::newRow("question mark") << "/tmp/hrv?.fwb" << false;
    }
    void choosableName() {
        QFETCH(QString, name);
        QTEST(WizardRules::isChoosableName(name), "choosable");
    }

    void downloadStep_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("line");
        QTest::newRow("check file") << int(DLST_CHECK_FILE) << 0 << 2 << 0;
        QTest::newRow("init monitor") << int(DLST_INIT_MONITOR) << 0 << 4 << 1;
        QTest::newRow("erase") << int(DLST_ERASE_FLASH) << 0 << 6 << 2;
        QTest::newRow("init download") << int(DLST_INIT_DOWNLOAD) << 0 << 8 << 3;
        QTest::newRow("download 0 %") << int(DLST_DOWNLOAD) << 0 << 8 << 4;
        QTest::newRow("download 50 %") << int(DLST_DOWNLOAD) << 50 << 52 << 4;
        QTest::newRow("download 99 %") << int(DLST_DOWNLOAD) << 99 << 95 << 4;
        QTest::newRow("download 100 %") << int(DLST_DOWNLOAD) << 100 << 96 << 4;
        QTest::newRow("check flash") << int(DLST_CHECK_FLASH) << 1 << 96 << 5;
        QTest::newRow("complete") << int(DLST_COMPLETE) << 0 << 98 << 6;
        QTest::newRow("failed") << int(DLST_FAILED) << 0 << 0 << 0;
        QTest::newRow("unknown") << 42 << 0 << 0 << -1;
    }
    void downloadStep() {
        QFETCH(int, status);
        QFETCH(int, progress);
        const DownloadStep step = WizardRules::downloadStep(status, progress);
        QTEST(step.progress, "bar");
        QTEST(step.line, "line");
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include supplies
// the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestFlashWizardRules)
#include "tst_flashwizardrules.moc"
