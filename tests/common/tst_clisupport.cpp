#include <QCommandLineParser>
#include <QTest>

#include "CliContext.h"
#include "ConnectionOptions.h"
#include "DriverRig.h"
#include "DriverTypes.h"
#include "Language.h"

class TestCliSupport : public QObject {
    Q_OBJECT

private slots:
    // The firmware found wrong reaches the caller of that opening only: a later opening of the same driver
    // writes nothing into a string the first caller has long given up.
    void detectedFirmwareOnlyForItsOpening() {
        QCommandLineParser parser;
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        CliContext c{parser, out, err, LNG_ENGLISH, false};
        ConnectionOptions connection;
        connection.port = 1;
        DriverRig rig;
        rig.application("HRV-F1 0.10");
        QString first;
        QCOMPARE(openInstrument(c, rig.driver, connection, first), OPS_WRONG_FIRMWARE);
        QCOMPARE(first, QString("0.10"));
        rig.driver.ClosePort();
        first = "kept";
        QString second;
        QCOMPARE(openInstrument(c, rig.driver, connection, second), OPS_WRONG_FIRMWARE);
        QCOMPARE(second, QString("0.10"));
        QCOMPARE(first, QString("kept"));
    }
};

QTEST_GUILESS_MAIN(TestCliSupport)
#include "tst_clisupport.moc"
