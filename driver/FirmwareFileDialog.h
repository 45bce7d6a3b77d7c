#pragma once

#include <QString>
#include <optional>

#include "hrv2100_export.h"

// The file-open dialog of the firmware loader. The driver library knows no windows: a windowed host hands
// the loader an implementation; without one the loader offers no dialog.
class HRV2100_EXPORT FirmwareFileDialog {
public:
    virtual ~FirmwareFileDialog();

    // Shows the dialog and returns the chosen full path; std::nullopt when the operator cancels. Any other
    // failure is thrown as an exception. `filter` is in the loader's own form ("Text|*.a;*.b|Text|*.*"), see
    // qtFilter; `defaultPattern` is the default file pattern ("*.fwb").
    virtual std::optional<QString> chooseFile(const QString& title, const QString& startFolder,
                                              const QString& filter, const QString& defaultPattern) = 0;

    // "Description|patterns|Description|patterns" as a Qt name filter ("Description (patterns);;…"), the
    // patterns of each pair separated by blanks.
    static QString qtFilter(const QString& filter);
};
