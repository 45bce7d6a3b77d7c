#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "DatabaseRecord.h"
#include "ExportCell.h"

// How one record becomes the cells of one line of the measurement file. Pure functions of their inputs.

// A field the export cannot make sense of; ends the run as an "other" failure.
class ExportFieldError : public std::runtime_error {
public:
    explicit ExportFieldError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The two column sets: B for the HPV 2630, A for every other model.
enum class ColumnSet { A, B };

struct CellRules {
    int language;    // language base of the export's texts
    QLocale locale;  // the regional settings numbers and dates follow
    bool celsius = true;
};

// General date text: short date, a blank, long time; the time is left out at midnight.
QString dateCell(const QDateTime& when, const QLocale& locale);
// General number text, at most 7 significant digits; empty for a value not >= 0.
QString numberCell(double value, const QLocale& locale);
QString rl15mCell(const QString& text, const QLocale& locale);
// A measured value: its general number text, and as its number the value that text shows.
ExportCell measuredCell(double value, const QLocale& locale);
// A text as the instrument writes it (or an integer of ours): a number when it reads as one with the
// point as decimal separator, whatever the regional settings.
ExportCell pointCell(const QString& text);
// Both positions with "°"; a number with a "-" shows the opposite hemisphere's letter and no sign.
QString coordinatesCell(const QString& latitude, const QString& longitude);
QString temperatureCell(const QString& celsiusText, bool celsius);
// Name of a colour code; throws ExportFieldError for a field that is no number.
QString colourCell(const QString& field, int language);

QStringList headings(ColumnSet set, bool with15m, const CellRules& rules);
// `position` is the record number + 1. `device` and `serial` were read once for the run.
ExportRow recordCells(ColumnSet set, bool with15m, int position, const DatabaseRecord& r,
                      const QString& device, const QString& serial, const CellRules& rules);
