// The built plugin as the shell finds it: its metadata, and the values its add-in reports.

#include <QTest>

#include "ClassFactory.h"
#include "Language.h"
#include "LumoraVersion.h"
#include "PluginLookup.h"

class TestFlashPlugin : public QObject {
    Q_OBJECT

    ClassFactory factory{QStringList{QStringLiteral(LUMORA_ADDIN_DIR)}};

private slots:
    void metadataNamesTheClass() {
        // The plugin is found by class from its metadata, which must carry the module code and the
        // build's version.
        const auto found = PluginLookup::find(factory, ClassFactory::FirmwareUpdateClass());
        QVERIFY(found);
        QCOMPARE(found->ModuleCode, QString("FBLU"));
        QCOMPARE(found->Version, QString(LUMORA_VERSION));
    }

    void valuesThroughTheContract() {
        QString error;
        std::unique_ptr<AddIn> addIn = factory.CreateAddIn(ClassFactory::FirmwareUpdateClass(), &error);
        QVERIFY2(addIn, qPrintable(error));
        // Before any language is set, the caption is the German one; setLanguage changes the
        // captions returned afterwards.
        QCOMPARE(addIn->Caption(), QString("Firmware-Update"));
        addIn->setLanguage(LNG_ENGLISH);
        QCOMPARE(addIn->Caption(), QString("Firmware Update"));
        QCOMPARE(
            addIn->Description(),
            QString(
                "Indicates information on the firmware and permits the download of new firmware-versions"));
        addIn->setLanguage(LNG_ITALIAN);
        QCOMPARE(addIn->Caption(), QString("Aggiornamento firmware"));
        QCOMPARE(addIn->ModuleCode(), QString("FBLU"));
        // The add-in needs a connected instrument and a reconnection after it has run.
        QVERIFY(!addIn->SimulationModeSupported());
        QVERIFY(addIn->ConnectionRequired());
        QVERIFY(addIn->ReconnectRequired());
        QCOMPARE(addIn->Version(), QString(LUMORA_VERSION));
        QVERIFY(addIn->Copyright().contains("Tessaly GmbH"));
        // The icon comes back as PNG bytes, which begin with the PNG signature.
        QVERIFY(addIn->Icon().startsWith("\x89PNG"));
    }
};

QTEST_MAIN(TestFlashPlugin)
#include "tst_flashplugin.moc"
