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
        QTest::addColumn<bool>("inMenus");  // a drawing of its own at the menus' 16 pixels
        QTest::newRow("application") << "APP_ICON" << QSize(32, 32) << false;
        QTest::newRow("configurations") << "DEVICE_CONFIG" << QSize(24, 24) << true;
        QTest::newRow("connect") << "CONNECT" << QSize(24, 24) << true;
        QTest::newRow("disconnect") << "DISCONNECT" << QSize(24, 24) << true;
        QTest::newRow("simulation") << "SIMULATION" << QSize(24, 24) << true;
        QTest::newRow("export add-in") << "ADDIN_EXPORT" << QSize(48, 48) << false;
        QTest::newRow("firmware add-in") << "ADDIN_FLASH" << QSize(48, 48) << false;
        QTest::newRow("maker's brand") << "SPLASH_KAVELL" << QSize(400, 240) << false;
        QTest::newRow("second brand") << "SPLASH_QUILLON" << QSize(400, 240) << false;
    }

    void bothSizes() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, inMenus);
        // A picture takes the same room on every screen; a high-density one gets the larger drawing.
        const QPixmap picture = ShellPicture(name);
        const qreal ratio = qApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0;
        QCOMPARE(picture.deviceIndependentSize(), QSizeF(size));
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), size * ratio);
        const QIcon icon = ShellIcon(name);
        QList<QSize> sizes{size, size * 2};
        if (inMenus) sizes << QSize(16, 16);
        QCOMPARE(icon.availableSizes(), sizes);
        // An icon holds both drawings whatever the screen, so a window moved to a high-density screen
        // shows the larger one rather than the small one blown up.
        const QPixmap sharp = icon.pixmap(size, 2.0);
        QCOMPARE(sharp.size(), size * 2);
        QCOMPARE(sharp.toImage(), QPixmap(QStringLiteral(":/art/%1@2x.png").arg(name)).toImage());
        if (inMenus)
            QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage(),
                     QPixmap(QStringLiteral(":/art/%1-16.png").arg(name)).toImage());
    }

    void unknownNameGivesNothing() {
        QVERIFY(ShellIcon(QStringLiteral("NO_SUCH_PICTURE")).isNull());
        QVERIFY(ShellPicture(QStringLiteral("NO_SUCH_PICTURE")).isNull());
    }
};

QTEST_MAIN(TestShellIcons)
#include "tst_shellicons.moc"
