/*
 * Declares the export wizard window: the page builders, the navigation handlers that override
 * WizardFrame's, and the state they share. mRunning, mRunSource and mUnloadAfterRun tie runExport,
 * driverError and finishRun together, while mUnloaded makes unload run once and keeps ShowDialog
 * from showing an unloaded window.
 */
#pragma once

#include <QPointer>
#include <QTimer>
#include <memory>

#include "CAppConfig.h"
#include "ExportRun.h"
#include "WizardEnvironment.h"
#include "WizardFrame.h"

class CDriver;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace LumoraDataExport {

class ExportAnimation;
class FileBrowser;
class StoppableExportSource;

// The export wizard: welcome, format, file name, options, export, result and error pages. The decisions
// live in WizardRules and the export itself in ExportRun; this window shows them.
class frmMain : public WizardFrame {
    Q_OBJECT

public:
    explicit frmMain(const WizardEnvironment& environment, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the wizard modally for the driver and returns once it is unloaded.
    void ShowDialog(CDriver* objDriver);

    // These getters give callers the settings, the run's outcome and whether the window was
    // unloaded once ShowDialog returns.
    const CAppConfig& config() const { return mConfig; }
    const ExportResult& lastResult() const { return mResult; }
    bool unloaded() const { return mUnloaded; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildFormatPage();
    QWidget* buildFilePage();
    QWidget* buildOptionsPage();
    QWidget* buildExportPage();
    QWidget* buildResultPage();
    QWidget* buildErrorPage();
    void setAccessibleNames();

    void cmdBack_Click() override;
    void cmdForward_Click() override;
    void cmdClose_Click() override;
    // The frame refuses to close while an export runs.
    bool closeAllowed() const override { return !mRunning; }
    void showPage(int page);
    void setButtonsAndHeader();
    void enterPage();
    void fileNameChanged();
    void gpsBoxClicked();
    void runExport();
    void finishRun(const ExportResult& result);
    void showRemaining(qint64 seconds);
    void driverError(qint32 number, const QString& description, const QString& function);
    void unload();

    WizardEnvironment mEnvironment;
    CAppConfig mConfig;
    // Becomes null if the driver object is destroyed; unload also clears it.
    QPointer<CDriver> mclsDriver;
    int mLanguage;
    // Follows the options page's radio buttons and is passed to the export as clearAfterwards and
    // to the result text.
    bool mClearDatabase = false;
    bool mKeepCopy = true;  // a copy of the records goes into the archive
    // Reset to true each time the options page is entered.
    bool mCelsius = true;
    bool mRunning = false;
    bool mUnloaded = false;
    bool mUnloadAfterRun = false;
    bool mCloseEnabled = true;
    // Non-null only inside runExport's driver block; driverError stops the run through it.
    StoppableExportSource* mRunSource = nullptr;
    // The last run's result, read by the result page and lastResult.
    ExportResult mResult;
    // The newest time estimate in seconds, which the timer redraws.
    qint64 mRemaining = 0;
    // True once this run's first estimate is on screen.
    bool mRemainingShown = false;

    QRadioButton* optFileFormatExcel;
    QRadioButton* optFileFormatText;
    FileBrowser* ctlFileBrowser;
    QLabel* lblFileName;
    QCheckBox* chkGPS1;
    QCheckBox* chkGPS;
    QLabel* lblGPSDescription;
    QRadioButton* optClearDBYes;
    QRadioButton* optClearDBNo;
    QCheckBox* chkKeepCopy;
    QRadioButton* optCelsius;
    QRadioButton* optFahrenheit;
    QLabel* lblRecordData;
    QLabel* lblRemainingTimeData;
    QProgressBar* pbrExport;
    ExportAnimation* aniExport;
    QTimer tmrTimeRemaining;
    QLabel* lblResult;
    QCheckBox* chkOpenFile;
};

}  // namespace LumoraDataExport
