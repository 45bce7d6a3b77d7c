#pragma once

// Through the plugin header, which names the contract beside it: an add-in's own AddIn.h may come first
// on the include path.
#include "AddInPlugin.h"

class TextTable;

// What every add-in answers the same way: its language, its caption and description from its own text
// table, the product's version and copyright, and its picture from the built-in art. Each add-in names its
// texts and picture and answers the rest of the contract itself.
class AddInBase : public ::AddIn {
public:
    void setLanguage(qint32 Language) override;
    QString Caption() const override;
    QString Description() const override;
    QString Version() const override;
    QString Copyright() const override;
    QByteArray Icon() const override;

protected:
    AddInBase(const TextTable& texts, int captionNumber, int descriptionNumber, QString iconPath);

private:
    const TextTable& mTexts;
    int mCaptionNumber;
    int mDescriptionNumber;
    QString mIconPath;
};
