/*
 * Pure decisions for the export wizard, kept apart from its widgets: which buttons a page enables,
 * which GPS waypoint file the two check boxes choose and how it is named, how an extension is
 * replaced, and which page, message and result text follow an export run. Message and text numbers
 * are looked up in the add-in's text table in the given language.
 */
#include "WizardRules.h"

#include "ExportTexts.h"
#include "FStr.h"

namespace LumoraDataExport {

ButtonStates WizardRules::buttonsFor(int page) {
    ButtonStates s;
    // Back is enabled only from page 2 up to the page before PageResult. Forward and default apply
    // to every page before it, and the close text switches on the result page.
    s.backEnabled = page > 1 && page < PageResult;
    s.forwardEnabled = page < PageResult;
    s.forwardDefault = page < PageResult;
    s.closeText = page < PageResult ? 303 : 304;
    return s;
}

std::optional<WaypointFormat> WizardRules::gpsFormat(bool pcx5Box, bool commaDelimitedBox) {
    // PCX5 wins when both boxes are ticked.
    if (pcx5Box) return WaypointFormat::Pcx5;
    if (commaDelimitedBox) return WaypointFormat::CommaDelimited;
    return std::nullopt;
}

QString WizardRules::gpsSuffix(bool pcx5Box) {
    return pcx5Box ? QStringLiteral("_gps.wpt") : QStringLiteral("_gps.txt");
}

QString WizardRules::gpsLabel(const QString& fileName, bool pcx5Box, bool commaDelimitedBox, int language) {
    if (!pcx5Box && !commaDelimitedBox) return {};
    // A name ending in a separator is a folder, so no GPS file name can be derived yet.
    if (fileName.endsWith(QLatin1Char('/')) || fileName.endsWith(QLatin1Char('\\'))) return {};
    const WaypointFormat format = pcx5Box ? WaypointFormat::Pcx5 : WaypointFormat::CommaDelimited;
    return FStr(exportTexts(), language, 331) + QStringLiteral(":  ") + waypointFileName(fileName, format);
}

QString WizardRules::changeExtension(const QString& fileName, const QString& extension) {
    if (fileName.isEmpty()) return fileName;
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    if (slash == fileName.size() - 1) return fileName;  // a folder: nothing to give an extension
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A point that starts the name ("/data/.hidden") is no extension.
    if (dot > slash + 1) return fileName.left(dot) + extension;
    return fileName + extension;
}

QString WizardRules::fileNameForFormat(const QString& fileName, const QString& extension) {
    // A name that already ends with the extension is returned unchanged.
    if (fileName.isEmpty() || fileName.endsWith(extension)) return fileName;
    return changeExtension(fileName, extension);
}

RunOutcome WizardRules::afterRun(const ExportResult& result) {
    RunOutcome o;
    switch (result.failure) {
        case ExportFailure::None:
            // A clean run keeps the default outcome.
            break;
        case ExportFailure::Communication:
            o.page = PageError;
            break;
        case ExportFailure::WorkbookStart:
        case ExportFailure::WorkbookRow:
        case ExportFailure::WorkbookSave:
            // Any failure while building the workbook sends the wizard back to the format page and
            // asks for the text format instead.
            o.page = PageFormat;
            o.toTextFormat = true;
            o.icon = MessageIcon::Critical;
            o.message = result.failure == ExportFailure::WorkbookStart ? 401
                        : result.failure == ExportFailure::WorkbookRow ? 402
                                                                       : 407;
            break;
        case ExportFailure::WorkbookFit:
            // Only the column fitting failed, so a warning is given and no page change is set.
            o.message = 406;
            o.icon = MessageIcon::Warning;
            break;
        case ExportFailure::Other:
            o.message = 408;
            o.icon = MessageIcon::Critical;
            break;
    }
    return o;
}

ResultState WizardRules::resultState(const ExportResult& result, bool clearAsked, int language) {
    const TextTable& t = exportTexts();
    ResultState s;
    // Badly fitted columns leave the workbook complete and saved; any other failure leaves no new file,
    // so the page says what went wrong instead of reporting records as exported.
    if (result.failure != ExportFailure::None && result.failure != ExportFailure::WorkbookFit) {
        s.text = ExportRun::resultText(result, language);
        return s;
    }
    // Zero, one and many records take separate texts; only the last carries the count.
    if (result.exported == 0)
        s.text = FStr(t, language, 363);
    else if (result.exported == 1)
        s.text = FStr(t, language, 364);
    else
        s.text = FStr(t, language, 365, result.exported);
    // Opening the file is offered only when at least one record was written.
    s.openFileEnabled = result.exported > 0;
    // The deletion note is added only for a clean run that asked to clear, had a nonzero count and
    // did not clear. A Changed deletion failure picks the other text.
    if (clearAsked && result.failure == ExportFailure::None && result.count > 0 && !result.cleared)
        s.text += QStringLiteral("\n\n") +
                  FStr(t, language, result.deletionFailure == DeletionFailure::Changed ? 368 : 367);
    return s;
}

}  // namespace LumoraDataExport
