#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>

#include "AddIn.h"
#include "Language.h"

// An add-in that answers from fixed texts, its caption in the language it was given. Each run is
// written down in the application's property "lumoraTestAddInRuns" (its code, and "driver" when it
// got one), so that a test in the loading program can tell what ran.
class TestAddIn : public AddIn {
public:
    // Without `icon` the icon is a text that is no picture.
    TestAddIn(QString english, QString german, QString code, QString french = {}, QByteArray icon = {})
        : mEnglish(english),
          mGerman(german),
          mFrench(french.isEmpty() ? english : french),
          mCode(code),
          mIcon(icon.isEmpty() ? QByteArray("icon of ") + code.toLatin1() : icon) {}

    void setLanguage(qint32 Language) override { mLanguage = Language; }
    QString Caption() const override {
        return mLanguage == LNG_GERMAN ? mGerman : mLanguage == LNG_FRENCH ? mFrench : mEnglish;
    }
    QString Description() const override { return Caption() + QStringLiteral(" description"); }
    bool SimulationModeSupported() const override { return true; }
    bool ConnectionRequired() const override { return true; }
    bool ReconnectRequired() const override { return false; }
    QString Version() const override { return QStringLiteral("1.4"); }
    QString Copyright() const override { return QStringLiteral("Copyright Tessaly GmbH"); }
    QByteArray Icon() const override { return mIcon; }
    QString ModuleCode() const override { return mCode; }
    void Run(CDriver* DriverObject) override {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QStringList runs = application->property("lumoraTestAddInRuns").toStringList();
        runs << mCode + (DriverObject ? QStringLiteral(" driver") : QString());
        application->setProperty("lumoraTestAddInRuns", runs);
    }

private:
    QString mEnglish;
    QString mGerman;
    QString mFrench;
    QString mCode;
    QByteArray mIcon;
    qint32 mLanguage = LNG_ENGLISH;
};
