// The built plugin as the shell finds it: its metadata, and the values its add-in reports.

#include <QTest>

#include "ClassFactory.h"
#include "Language.h"
#include "LumoraVersion.h"
#include "PluginLookup.h"

class TestExportPlugin : public QObject {
    Q_OBJECT

    ClassFactory factory{QStringList{QStringLiteral(LUMORA_ADDIN_DIR)}};

private slots:
    void metadataNamesTheClass() {
        const auto found = PluginLookup::find(factory, ClassFactory::DataExportClass());
        QVERIFY(found);
        QCOMPARE(found->ModuleCode, QString("DEXP"));
        QCOMPARE(found->Version, QString(LUMORA_VERSION));
    }

    // German until a language is set; the module code stays whatever the language.
    void valuesThroughTheContract() {
        QString error;
        std::unique_ptr<AddIn> first = factory.CreateAddIn(ClassFactory::DataExportClass(), &error);
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(first->Caption(), QString("Datenexport"));
        QCOMPARE(first->ModuleCode(), QString("DEXP"));
        first->setLanguage(LNG_ENGLISH);
        QCOMPARE(first->Caption(), QString("Data Export"));
        QCOMPARE(first->Description(),
                 QString("Exports data from the device to a Excel-sheet or to a text file."));
        // The language belongs to the library: a second object speaks it too.
        std::unique_ptr<AddIn> second = factory.CreateAddIn(ClassFactory::DataExportClass());
        QCOMPARE(second->Caption(), QString("Data Export"));
        second->setLanguage(LNG_FRENCH);
        QCOMPARE(second->ModuleCode(), QString("DEXP"));
        QCOMPARE(second->Caption(), QString("Exportation des données"));
        QVERIFY(second->SimulationModeSupported());
        QVERIFY(second->ConnectionRequired());
        QVERIFY(!second->ReconnectRequired());
        QCOMPARE(second->Version(), QString(LUMORA_VERSION));
        QVERIFY(second->Copyright().contains("Tessaly GmbH"));
        const QByteArray icon = second->Icon();
        QVERIFY(icon.startsWith("\x89PNG"));
    }
};

QTEST_MAIN(TestExportPlugin)
#include "tst_exportplugin.moc"
