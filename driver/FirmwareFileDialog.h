#pragma once

#include <QString>
#include <optional>

#include "hrv2100_export.h"

// The file-open dialog of the firmware loader. The driver library knows no windows: a windowed host hands
// the loader an implementation; without one the loader offers no dialog.
// What came of the dialog: the chosen full path, none when the operator cancelled, or why the dialog could
// not be shown.
struct FirmwareFileChoice {
    std::optional<QString> path;
    QString failure;  // empty when the dialog was shown
};

class HRV2100_EXPORT FirmwareFileDialog {
public:
    virtual ~FirmwareFileDialog();

    // Shows the dialog and returns what the operator chose; a failure comes back as a value, since a
    // windowed host may reach the dialog through a signal, which carries no exceptions. `filter` is in the
    // loader's own form ("Text|*.a;*.b|Text|*.*"), see qtFilter; `defaultPattern` is the default file
    // pattern ("*.fwb").
    virtual FirmwareFileChoice chooseFile(const QString& title, const QString& startFolder,
                                          const QString& filter, const QString& defaultPattern) = 0;

    // "Description|patterns|Description|patterns" as a Qt name filter ("Description (patterns);;…"), the
    // patterns of each pair separated by blanks.
    static QString qtFilter(const QString& filter);
};
