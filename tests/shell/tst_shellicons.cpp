// The shell's pictures are compiled in, each at its size and twice that for high-density screens.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTest>

#include "ShellIcons.h"

class TestShellIcons : public QObject {
    Q_OBJECT

private slots:
    void bothSizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("application") << "APP_ICON" << QSize(32, 32);
        QTest::newRow("configurations") << "DEVICE_CONFIG" << QSize(24, 24);
        QTest::newRow("connect") << "CONNECT" << QSize(24, 24);
        QTest::newRow("disconnect") << "DISCONNECT" << QSize(24, 24);
        QTest::newRow("simulation") << "SIMULATION" << QSize(24, 24);
        QTest::newRow("export add-in") << "ADDIN_EXPORT" << QSize(48, 48);
        QTest::newRow("firmware add-in") << "ADDIN_FLASH" << QSize(48, 48);
        QTest::newRow("maker's brand") << "SPLASH_KAVELL" << QSize(400, 240);
        QTest::newRow("second brand") << "SPLASH_QUILLON" << QSize(400, 240);
    }

    void bothSizes() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // A picture takes the same room on every screen; a high-density one gets the larger drawing.
        const QPixmap picture = ShellPicture(name);
        const qreal ratio = qApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0;
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(size));
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), size * ratio);
        const QIcon icon = ShellIcon(name);
        QCOMPARE(icon.availableSizes(), (QList<QSize>{size, size * 2}));
        // An icon holds both drawings whatever the screen, so a window moved to a high-density screen
        // shows the larger one rather than the small one blown up.
        const QPixmap sharp = icon.pixmap(size, 2.0);
        QCOMPARE(sharp.size(), size * 2);
        QCOMPARE(sharp.toImage(), QPixmap(QStringLiteral(":/art/%1@2x.png").arg(name)).toImage());
    }

    void unknownNameGivesNothing() {
        QVERIFY(ShellIcon(QStringLiteral("NO_SUCH_PICTURE")).isNull());
        QVERIFY(ShellPicture(QStringLiteral("NO_SUCH_PICTURE")).isNull());
    }
};

QTEST_MAIN(TestShellIcons)
#include "tst_shellicons.moc"
