#pragma once

// Text keys are language base + text number.
enum APP_LANGUAGE : qint32 {
    LNG_GERMAN = 10000,
    LNG_ENGLISH = 11000,
    LNG_FRENCH = 12000,
    LNG_ITALIAN = 13000,
};
