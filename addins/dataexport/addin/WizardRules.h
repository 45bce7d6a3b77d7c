#pragma once

#include <QString>
#include <optional>

#include "ExportRun.h"
#include "MessagePresenter.h"
#include "WaypointFile.h"

namespace LumoraDataExport {

// The wizard's pages, numbered as the page container holds them.
enum WizardPage : int {
    PageWelcome = 1,
    PageFormat = 2,
    PageFile = 3,
    PageOptions = 4,
    PageExport = 5,
    PageResult = 6,
    PageError = 7,
};
inline constexpr int kPageCount = 7;

// The three buttons for a page.
struct ButtonStates {
    bool backEnabled = false;
    bool forwardEnabled = false;
    int closeText = 0;            // text number of the close button's caption
    bool forwardDefault = false;  // else the close button is the default
};

// Where the wizard goes after an export run, and what it says first.
struct RunOutcome {
    int page = PageResult;
    int message = 0;  // text number of the message; 0 for none
    MessageIcon icon = MessageIcon::None;
    bool toTextFormat = false;  // select "Text file" and empty the file name
};

// What the result page shows.
struct ResultState {
    QString text;
    bool openFileEnabled = false;
};

// The decisions of the export wizard, apart from its window.
class WizardRules {
public:
    static ButtonStates buttonsFor(int page);
    static int titleText(int page) { return page * 10 + 301; }
    static int descriptionText(int page) { return page * 10 + 302; }
    static int startPage(bool skipStep1) { return skipStep1 ? PageFormat : PageWelcome; }

    // The GPS file written beside the export: PCX5 for the one box, comma-delimited for the other.
    static std::optional<WaypointFormat> gpsFormat(bool pcx5Box, bool commaDelimitedBox);
    static QString gpsSuffix(bool pcx5Box);
    // The GPS file-name label, empty when no GPS file is asked for or the name is a folder.
    static QString gpsLabel(const QString& fileName, bool pcx5Box, bool commaDelimitedBox, int language);
    static bool forwardEnabledOnFilePage(const QString& fileName) { return !fileName.isEmpty(); }

    // The file name as the file page takes it over: with `extension` when it ends otherwise (letter
    // case counts), an empty name left empty.
    static QString fileNameForFormat(const QString& fileName, const QString& extension);
    // `fileName` with the extension of its last part replaced by (or extended with) `extension`.
    static QString changeExtension(const QString& fileName, const QString& extension);

    static RunOutcome afterRun(const ExportResult& result);
    // `clearAsked`: the operator chose to delete the instrument's records.
    static ResultState resultState(const ExportResult& result, bool clearAsked, int language);
};

}  // namespace LumoraDataExport
