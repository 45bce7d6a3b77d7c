/*
 * Names the splash picture of the chosen brand.
 */
#include "BrandTexts.h"

QString BrandTexts::PictureName() const {
    return mSecond ? QStringLiteral("SPLASH_QUILLON") : QStringLiteral("SPLASH_KAVELL");
}
