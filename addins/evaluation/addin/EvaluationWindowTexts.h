#pragma once

#include <QString>

#include "TextTable.h"

// The add-in's own texts in German, English, French and Italian: its name in the module list and the
// window's captions with their mnemonics. The figures' names, verdicts and messages come from the
// evaluation's table (EvaluationTexts), which the report and the command line share.
const TextTable& evaluationWindowTexts();
QString evaluationWindowText(int number, int language, const QString& a1 = {}, const QString& a2 = {});

enum EvaluationWindowText : int {
    EW_CAPTION = 101,          // the add-in's name in the module list
    EW_DESCRIPTION = 102,      // its tooltip
    EW_RULE_SET = 110,         // &Rule set:
    EW_COLOUR = 111,           // Colo&ur:
    EW_SURFACE = 112,          // Road &surface:
    EW_OWN_LIMIT = 113,        // Own &limit:
    EW_OTHER_RULES = 114,      // Other rule file…
    EW_SERIES = 115,           // S&eries:
    EW_CHART = 116,            // Chart
    EW_MAP = 117,              // Map
    EW_SAVE_REPORT = 118,      // Save &report…
    EW_CLOSE = 119,            // Close
    EW_READING_IMAGE = 120,    // Reading the database: [1] of [2] bytes
    EW_READING_RECORDS = 121,  // Reading record [1] of [2]
    EW_READ = 122,             // [1] series in [2] records
    EW_SAVE_TITLE = 123,       // Save the report
    EW_PDF_FILTER = 124,       // PDF files (*.pdf)
    EW_RULES_TITLE = 125,      // Open a rule file
    EW_RULES_FILTER = 126,     // Rule files (*.json)
    EW_STOPPED = 127,          // Reading was stopped: [1] records read
    EW_SERIES_TABLE = 128,     // Series (the table's name for screen readers)
    EW_REPORT_NAME = 129,      // Evaluation (the report's file name stem)
    EW_SAVE_GIS = 130,         // Save as GIS &file…
    EW_GIS_TITLE = 131,        // Save as a GIS file
    EW_GIS_FILTER = 132,       // GIS files (*.gpkg …);;GeoPackage (*.gpkg);;…
    EW_GIS_WRITTEN = 133,      // GIS file written: [1]
    EW_GIS_LEFT_OUT = 134,     // [1] records without a position left out
    EW_GIS_NO_GEOMETRY = 135,  // [1] records without a position, without geometry
};
