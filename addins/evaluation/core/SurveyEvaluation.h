#pragma once

#include <QList>

#include "EvaluationOptions.h"
#include "RuleSet.h"
#include "SeriesEvaluation.h"
#include "Survey.h"

// A whole database evaluated under one rule set.
struct SurveyEvaluation {
    Survey survey;
    RuleSet ruleSet;
    EvaluationOptions options;
    QList<SeriesEvaluation> series;  // in database order
};
