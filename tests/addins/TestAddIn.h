#pragma once

#include "AddIn.h"
#include "Language.h"

// An add-in that answers from fixed texts, its caption in the language it was given.
class TestAddIn : public AddIn {
public:
    TestAddIn(QString english, QString german, QString code)
        : mEnglish(english), mGerman(german), mCode(code) {}

    void setLanguage(qint32 Language) override { mLanguage = Language; }
    QString Caption() const override { return mLanguage == LNG_GERMAN ? mGerman : mEnglish; }
    QString Description() const override { return Caption() + QStringLiteral(" description"); }
    bool SimulationModeSupported() const override { return true; }
    bool ConnectionRequired() const override { return true; }
    bool ReconnectRequired() const override { return false; }
    QString Version() const override { return QStringLiteral("1.4"); }
    QString Copyright() const override { return QStringLiteral("Copyright Tessaly GmbH"); }
    QByteArray Icon() const override { return QByteArray("icon of ") + mCode.toLatin1(); }
    QString ModuleCode() const override { return mCode; }
    void Run(CDriver*) override {}

private:
    QString mEnglish;
    QString mGerman;
    QString mCode;
    qint32 mLanguage = LNG_ENGLISH;
};
