/*
 * Answers the shared part of the add-in contract. Caption and description are looked up by number
 * in the table the subclass passes in, using the language LibraryLanguage holds for this library,
 * so setLanguage must run first for them to come out in the chosen language. The table is held by
 * reference and must outlive the add-in.
 */
#include "AddInBase.h"

#include <QFile>

#include "FStr.h"
#include "LibraryLanguage.h"
#include "LumoraVersion.h"

AddInBase::AddInBase(const TextTable& texts, int captionNumber, int descriptionNumber, QString iconPath)
    : mTexts(texts),
      mCaptionNumber(captionNumber),
      mDescriptionNumber(descriptionNumber),
      mIconPath(std::move(iconPath)) {}

// The language is stored for the whole library, not for this object, so it also applies to every
// later object of this add-in.
void AddInBase::setLanguage(qint32 Language) { LibraryLanguage::set(Language); }

QString AddInBase::Caption() const { return FStr(mTexts, LibraryLanguage::current(), mCaptionNumber); }

QString AddInBase::Description() const {
    return FStr(mTexts, LibraryLanguage::current(), mDescriptionNumber);
}

QString AddInBase::Version() const {
    return QStringLiteral("%1.%2.%3")
        .arg(LUMORA_VERSION_MAJOR)
        .arg(LUMORA_VERSION_MINOR)
        .arg(LUMORA_VERSION_REVISION);
}

QString AddInBase::Copyright() const { return QStringLiteral("Copyright \u00A9 2026 Tessaly GmbH"); }

QByteArray AddInBase::Icon() const {
    // The wizard window's icon; none while the picture is not built in.
    QFile picture(mIconPath);
    // The file is read afresh on each call; a missing or unreadable file gives empty bytes, which
    // the contract treats as no icon.
    return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
}
