#pragma once

#include <QString>
#include <QtGlobal>

// What shows the brand chosen by the installation's "Vendor": its picture and its company and legal
// lines. The second brand is 1; any other value is the maker's.
class BrandTexts {
public:
    explicit BrandTexts(qint32 vendor) : mSecond(vendor == 1) {}

    QString PictureName() const;
    qint32 CompanyText() const { return mSecond ? 107 : 102; }
    qint32 LegalText() const { return mSecond ? 108 : 103; }

private:
    bool mSecond;
};
