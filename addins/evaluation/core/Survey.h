#pragma once

#include <QList>
#include <QString>

#include "SurveyRecord.h"

// An instrument's database as read for an evaluation, with what the report says about the instrument.
struct Survey {
    QString instrument;  // the device name
    QString serialNumber;
    QString firmware;  // the short version text
    QList<SurveyRecord> records;
};
