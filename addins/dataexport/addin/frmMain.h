#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "CAppConfig.h"
#include "ExportRun.h"
#include "WizardEnvironment.h"

class CDriver;
class MessagePresenter;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace LumoraDataExport {

class ExportAnimation;
class FileBrowser;
class StoppableExportSource;

// The export wizard: welcome, format, file name, options, export, result and error pages. The decisions
// live in WizardRules and the export itself in ExportRun; this window shows them.
class frmMain : public QDialog {
    Q_OBJECT

public:
    explicit frmMain(const WizardEnvironment& environment, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the wizard modally for the driver and returns once it is unloaded.
    void ShowDialog(CDriver* objDriver);

    int currentPage() const { return mPage; }
    const CAppConfig& config() const { return mConfig; }
    const ExportResult& lastResult() const { return mResult; }
    bool unloaded() const { return mUnloaded; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    QWidget* buildWelcomePage();
    QWidget* buildFormatPage();
    QWidget* buildFilePage();
    QWidget* buildOptionsPage();
    QWidget* buildExportPage();
    QWidget* buildResultPage();
    QWidget* buildErrorPage();
    void setAccessibleNames();

    void cmdBack_Click();
    void cmdForward_Click();
    void cmdClose_Click();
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
    MessagePresenter& presenter();

    WizardEnvironment mEnvironment;
    std::unique_ptr<MessagePresenter> mOwnPresenter;
    CAppConfig mConfig;
    QPointer<CDriver> mclsDriver;
    int mPage = 1;
    int mLanguage;
    bool mClearDatabase = false;
    bool mCelsius = true;
    bool mRunning = false;
    bool mUnloaded = false;
    bool mUnloadAfterRun = false;
    bool mCloseEnabled = true;
    StoppableExportSource* mRunSource = nullptr;
    ExportResult mResult;
    qint64 mRemaining = 0;
    bool mRemainingShown = false;

    QLabel* lblTitle;
    QLabel* lblDescription;
    QStackedWidget* tabPages;
    QPushButton* cmdBack;
    QPushButton* cmdForward;
    QPushButton* cmdClose;
    QCheckBox* chkSkip1;
    QRadioButton* optFileFormatExcel;
    QRadioButton* optFileFormatText;
    FileBrowser* ctlFileBrowser;
    QLabel* lblFileName;
    QCheckBox* chkGPS1;
    QCheckBox* chkGPS;
    QLabel* lblGPSDescription;
    QRadioButton* optClearDBYes;
    QRadioButton* optClearDBNo;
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
