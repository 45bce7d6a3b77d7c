/*
 * Decides the wizard's page flow and checks its data without touching any widget. next and back
 * map a page to the page that follows or precedes it, depending on whether the instrument has
 * firmware and on the chosen source. buttons, titleText and descriptionText give what each page
 * shows. The remaining functions judge version texts and file names, and turn loader states into
 * progress values.
 */
#include "WizardRules.h"

#include "FirmwareFile.h"
#include "LoaderTypes.h"

namespace LumoraFirmwareUpdate {

NextStep WizardRules::next(int current, bool firmwareAvailable, FirmwareSource source) {
    NextStep step;
    // Next normally leads to the following page; the cases below redirect it.
    step.page = current + 1;
    if (!firmwareAvailable) {
        // Nothing to ask an instrument without firmware: its page is skipped, and the choice of a source
        // always leads to the file's information.
        if (step.page == PageFirmware) {
            step.page = PageSearch;
            step.pointChooserAtOutputPath = true;
        } else if (step.page == PageFile) {
            // Without firmware, leaving the selection page always leads to the file information,
            // whatever the source, and the return skips the source cases below.
            step.page = PageFileInfo;
            step.resetDownloadLine = true;
            return step;
        }
    }
    if (step.page == PageFile) {
        // From the selection page: Existing jumps to the check-back page, Internet to the internet
        // page, and Other file stays on the file page.
        if (source == FirmwareSource::Existing) step.page = PageCheckback;
        if (source == FirmwareSource::Internet) step.page = PageInternet;
    } else if (step.page == PageInternet && source != FirmwareSource::Internet) {
        // The file's information was shown for a file of the operator's: no internet search follows.
        step.page = PageCheckback;
    }
    return step;
}

int WizardRules::back(int current, bool firmwareAvailable) {
    // These three pages are reached only from the selection page, so Back returns there directly.
    if (current == PageFileInfo || current == PageInternet || current == PageCheckback) return PageSelection;
    int page = current - 1;
    // The search runs by itself and goes on at once: stepping back lands before it.
    if (page == PageSearch) page = PageFirmware;
    // An instrument without firmware has no firmware page to show.
    if (page == PageFirmware && !firmwareAvailable) page = PageWelcome;
    // Never below the welcome page, so Back from the first page stays on it.
    return qMax(page, int(PageWelcome));
}

PageButtons WizardRules::buttons(int page, bool firmwareAvailable) {
    PageButtons b;
    // Back works on pages 2 to 9, except on the search page of an instrument without firmware,
    // whose page before is the welcome page.
    b.back = page >= PageFirmware && page <= PageDownload && !(page == PageSearch && !firmwareAvailable);
    b.next = page >= PageWelcome && page <= PageDownload;
    const bool final = page == PageFinished || page == PageError;
    // The final pages offer Close as the default button; all other pages offer Cancel.
    b.closeCaption = final ? 304 : 303;
    b.closeIsDefault = final;
    b.close = true;
    return b;
}

int WizardRules::titleText(int page) {
    static const int titles[] = {311, 321, 421, 401, 331, 341, 441, 351, 361, 371, 381};
    // One entry per page from 1 to 11, taken at page - 1; any other page gives 0.
    return page >= PageWelcome && page <= PageError ? titles[page - 1] : 0;
}

int WizardRules::descriptionText(int page) {
    static const int descriptions[] = {312, 322, 422, 402, 332, 342, 442, 352, 362, 372, 382};
    return page >= PageWelcome && page <= PageError ? descriptions[page - 1] : 0;
}

float WizardRules::versionNumber(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // Only the part after the first blank is read, so a version text with a leading word still
    // gives its number.
    const QStringView number = blank < 0 ? QStringView(text) : QStringView(text).mid(blank + 1);
    return static_cast<float>(FirmwareFile::lenientNumber(number));
}

bool WizardRules::isDowngrade(const QString& shortVersion, const QString& newVersionText) {
    // Strictly lower: an equal version is not a downgrade.
    return versionNumber(newVersionText) < versionNumber(shortVersion);
}

bool WizardRules::fits(bool fileIsValid, const QString& identification, bool firmwareAvailable,
                       const QString& shortVersion) {
    return FirmwareFile::fitsInstrument(fileIsValid, identification, firmwareAvailable, shortVersion);
}

bool WizardRules::isChoosableName(const QString& name) {
    return !name.contains(QLatin1Char('?')) && !name.contains(QLatin1Char('*'));
}

bool WizardRules::isPlainFileName(const QString& name) {
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    // "C:name" is relative to the drive's current folder, elsewhere than the firmware folder.
    if (name.contains(QLatin1Char(':'))) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20) return false;
    return true;
}

DownloadStep WizardRules::downloadStep(qint32 status, int progress) {
    switch (status) {
        case DLST_CHECK_FILE:
            return {2, 0};
        case DLST_INIT_MONITOR:
            return {4, 1};
        case DLST_ERASE_FLASH:
            return {6, 2};
        case DLST_INIT_DOWNLOAD:
            return {8, 3};
        case DLST_DOWNLOAD:
            // The download proper fills the bar from 8 to 96: 50 % gives 50 * 0.88 + 8 = 52, and
            // 100 % gives 96.
            return {static_cast<int>(qBound(0, progress, 100) * 0.88) + 8, 4};
        case DLST_CHECK_FLASH:
            return {96, 5};
        case DLST_COMPLETE:
            return {98, 6};
        case DLST_FAILED:
            // A failure resets the bar and points at the first line.
            return {0, 0};
        default:
            // An unknown status gives line -1, which the caller ignores.
            return {};
    }
}

}  // namespace LumoraFirmwareUpdate
