#pragma once

#include <QList>

#include "SurveyRecord.h"
#include "SurveySeries.h"

// Splits the database into its series, in database order, leaving deleted records out.
QList<SurveySeries> groupSeries(const QList<SurveyRecord>& records);
