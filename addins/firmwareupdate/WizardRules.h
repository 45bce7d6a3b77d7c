#pragma once

#include <QString>
#include <QtGlobal>

namespace LumoraFirmwareUpdate {

// The wizard's pages in their fixed order.
enum Page : int {
    PageWelcome = 1,
    PageFirmware = 2,
    PageSearch = 3,
    PageSelection = 4,
    PageFile = 5,
    PageFileInfo = 6,
    PageInternet = 7,
    PageCheckback = 8,
    PageDownload = 9,
    PageFinished = 10,
    PageError = 11,
};

// Where the firmware to be written comes from (the options of the selection page).
enum class FirmwareSource { Existing, OtherFile, Internet };

// Where Next leads, and what has to be prepared on the way.
struct NextStep {
    int page = PageWelcome;
    bool pointChooserAtOutputPath = false;  // the page of the instrument's firmware was skipped
    bool resetDownloadLine = false;         // the download line goes back to 0 %
};

// The state of the three buttons on a page.
struct PageButtons {
    bool back = false;
    bool next = false;
    bool close = true;
    int closeCaption = 303;  // text number: Cancel, or Close on the final pages
    bool closeIsDefault = false;
};

// The step display of a loader status: the progress bar's value and the status line (-1 for none).
struct DownloadStep {
    int progress = 0;
    int line = -1;
};

class WizardRules {
public:
    static NextStep next(int current, bool firmwareAvailable, FirmwareSource source);
    static int back(int current, bool firmwareAvailable);
    static PageButtons buttons(int page, bool firmwareAvailable);
    // Text numbers of a page's title and description.
    static int titleText(int page);
    static int descriptionText(int page);
    // Pages that work on entry and keep the buttons locked meanwhile.
    static bool locksButtons(int page) {
        return page == PageFirmware || page == PageSearch || page == PageDownload;
    }

    // The number in a version text: what follows the first blank (or the whole text without one), read with
    // the point as the decimal separator whatever the user's locale; 0 when it holds no number.
    static float versionNumber(const QString& text);
    // Whether writing the firmware of `newVersionText` goes back behind the instrument's `shortVersion`.
    static bool isDowngrade(const QString& shortVersion, const QString& newVersionText);
    // Whether a file may be written into the instrument (an instrument without firmware takes any valid
    // file).
    static bool fits(bool fileIsValid, const QString& identification, bool firmwareAvailable,
                     const QString& shortVersion);
    // A name the file chooser may go on with: no wildcards.
    static bool isChoosableName(const QString& name);
    // A file name from the update server that may be used in the firmware folder: no path, no drive, not
    // empty, not "." or "..".
    static bool isPlainFileName(const QString& name);
    static DownloadStep downloadStep(qint32 status, int progress);
};

}  // namespace LumoraFirmwareUpdate
