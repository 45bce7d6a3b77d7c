// The built plugin as the shell finds it: its metadata, and the values its add-in reports.

#include <QTest>

#include "ClassFactory.h"
#include "Language.h"
#include "LumoraVersion.h"
#include "PluginLookup.h"

class TestEvaluationPlugin : public QObject {
    Q_OBJECT

    ClassFactory factory{QStringList{QStringLiteral(LUMORA_ADDIN_DIR)}};

private slots:
    void metadataNamesTheClass() {
        // `found` is checked before it is dereferenced, so a plugin that cannot be found fails the
        // test instead of crashing it.
        const auto found = PluginLookup::find(factory, ClassFactory::EvaluationClass());
        QVERIFY(found);
        QCOMPARE(found->ClassName, QString("LumoraEvaluation.AddIn"));
        QCOMPARE(found->ModuleCode, QString("EVAL"));
        QCOMPARE(found->Version, QString(LUMORA_VERSION));
    }

    // Each row pairs a language code with the caption the add-in must report once it is switched
    // to that language.
    void valuesThroughTheContract_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("German") << int(LNG_GERMAN) << "Auswertung";
        QTest::newRow("English") << int(LNG_ENGLISH) << "Evaluation";
        QTest::newRow("French") << int(LNG_FRENCH) << "Évaluation";
        QTest::newRow("Italian") << int(LNG_ITALIAN) << "Valutazione";
    }
    void valuesThroughTheContract() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QString error;
        // Each row creates its own add-in, so a language set in one row cannot leak into the next;
        // `error` carries the factory's reason into the failure message.
        std::unique_ptr<AddIn> addIn = factory.CreateAddIn(ClassFactory::EvaluationClass(), &error);
        QVERIFY2(addIn, qPrintable(error));
        addIn->setLanguage(language);
        QCOMPARE(addIn->Caption(), caption);
        QVERIFY(!addIn->Description().isEmpty());
        QCOMPARE(addIn->ModuleCode(), QString("EVAL"));
        QVERIFY(addIn->ConnectionRequired());
        QVERIFY(!addIn->ReconnectRequired());
        QCOMPARE(addIn->Version(), QString(LUMORA_VERSION));
        QVERIFY(addIn->Copyright().contains("Tessaly GmbH"));
        // The icon is checked only by the PNG file signature at its start, not decoded.
        QVERIFY(addIn->Icon().startsWith("\x89PNG"));
    }
};

QTEST_MAIN(TestEvaluationPlugin)
#include "tst_evaluationplugin.moc"
