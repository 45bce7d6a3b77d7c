#pragma once

#include <QString>

#include "TextTable.h"

// The evaluation's texts in German, English, French and Italian.
const TextTable& evaluationTexts();
// One text of the table in a language (a language base, LNG_GERMAN … LNG_ITALIAN), with [1], [2] filled.
QString evaluationText(int number, int language, const QString& a1 = {}, const QString& a2 = {},
                       const QString& a3 = {});

// Text numbers.
enum EvaluationText : int {
    ET_TITLE = 100,  // Survey evaluation
    ET_INSTRUMENT = 101,
    ET_SERIAL = 102,
    ET_FIRMWARE = 103,
    ET_DATE = 104,
    ET_RULE_SET = 105,
    ET_SOURCE = 106,
    ET_PROGRAM = 107,
    ET_PAGE = 108,  // Page [1] of [2]
    ET_SERIES = 110,
    ET_FIRST_RECORD = 111,
    ET_RECORDS = 112,
    ET_MEAN = 113,
    ET_MIN = 114,
    ET_MAX = 115,
    ET_SD = 116,
    ET_BELOW_LIMIT = 117,
    ET_CLASS = 118,
    ET_LIMIT = 119,
    ET_VERDICT = 120,
    ET_PASS = 121,
    ET_FAIL = 122,
    ET_COLOUR = 123,
    ET_SURFACE = 124,
    ET_DISTANCE_M = 125,  // Distance (m)
    ET_RECORD = 126,
    ET_WHITE = 127,
    ET_YELLOW = 128,
    ET_ASPHALT = 129,
    ET_CONCRETE = 130,
    ET_PERMANENT = 131,
    ET_TEMPORARY = 132,
    ET_QUANTITY = 133,
    ET_NO_POSITIONS = 134,     // No positions in this series
    ET_NO_READINGS = 135,      // No readings to evaluate
    ET_SUMMARY = 136,          // Summary
    ET_NO_RULE = 137,          // no rule for the marking
    ET_FROM_INSTRUMENT = 138,  // (from the instrument)
    ET_NOT_JUDGED = 139,       // not judged
    ET_LIMIT_LINE = 140,       // Limit [1]
    ET_READINGS_PASS = 141,    // reading at or above the limit
    ET_READINGS_FAIL = 142,    // reading below the limit
    ET_READINGS_OTHER = 143,   // not counted (15 m value)
    ET_LOCATION = 144,
    ET_STREET = 145,
    ET_LINE = 146,
    ET_MIN_GIVEN = 147,          // Limit given by the user
    ET_ERR_UNKNOWN_RULES = 200,  // "[1]" is neither a shipped rule set ([2]) nor a readable file.
    ET_ERR_RULES_JSON = 201,     // The rule file [1] is not valid: [2]
    ET_ERR_REPORT = 202,         // The report [1] could not be written: [2]
    ET_ERR_READ = 203,           // The database could not be read: [1]
    ET_NO_SERIES = 204,          // The database holds no measurements.
    ET_REPORT_WRITTEN = 205,     // Report written: [1] ([2] series)
};
